/*
 * Each pass opens the descriptor at g_run.descriptorPath, hands the current INI document to a
 * reader that fills g_run.setup, and closes it again.
 */
#include "setup/descriptor_file.h"

#include "install/folders.h"
#include "install/install_settings.h"
#include "platform/ini_file.h"
#include "platform/run_state.h"

void ReadDescriptorFirstPass() {
  OpenIniFile(g_run.descriptorPath);
  ReadFirstPass(CurrentIniDocument(), g_run.setup);
  CloseIniFile();
}

void ReadDescriptorSecondPass() {
  // The saved settings are read before the descriptor is opened and are passed to ReadSecondPass
  // together with the switches and ResolveFolder.
  InstallSettings saved = ReadInstallSettings();
  OpenIniFile(g_run.descriptorPath);
  ReadSecondPass(CurrentIniDocument(), g_run.setup, saved, g_run.programDirSwitch,
                 g_run.startMenuSwitch, ResolveFolder);
  CloseIniFile();
  // Any non-zero StartProg or Reboot value counts as a request.
  g_run.startRequest = g_run.setup.startProg != 0;
  g_run.restartRequest = g_run.setup.reboot != 0;
}
