/*
 * Defines the single process-wide RunState record that g_run names.
 */
#include "platform/run_state.h"

RunState g_run;
