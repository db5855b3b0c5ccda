#pragma once
#include <windows.h>

#include "setup/exit_codes.h"

// One run of the installer, from start-up to the end phase; the process's exit code.
ExitCode RunSetup(HINSTANCE instance);
