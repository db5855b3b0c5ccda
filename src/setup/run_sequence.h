#pragma once
#include <windows.h>

// One run of the installer, from start-up to the end phase.
void RunSetup(HINSTANCE instance);
