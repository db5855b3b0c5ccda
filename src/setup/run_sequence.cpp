#include "setup/run_sequence.h"

#include "setup/run_state.h"

void RunSetup(HINSTANCE instance) {
  g_run = RunState{};
  g_run.module = instance;
}
