#pragma once
// The setup descriptor on disk (temporary folder + "setup.ini"). Each read opens the descriptor,
// reads into g_run.setup and closes it again, so the one INI file of the process is free between
// the reads. The read at Install is the installation's own (install/installation.h).

// At start-up, right after the setup package is unpacked.
void ReadDescriptorFirstPass();
// Before the wizard is prepared or the quiet run starts: the saved install settings, then the
// second-pass keys with the /P and /S switches; sets the start and restart requests.
void ReadDescriptorSecondPass();
