/*
 * Defines g_run, the one run state that setup code reads and writes; RunSetup resets it to
 * defaults at the start of each run.
 */
#include "setup/run_state.h"

RunState g_run;
