#pragma once
// The user tasks of the setup descriptor's [UserTask] group: more shortcuts, file copies,
// registry and INI values, system files, file associations.

// Carries out the tasks Task1 .. Task<Number> in order and leaves, in g_run.taskRecords, a record
// for everything they created. Invalid or unsafe tasks are skipped; no task stops the others.
void RunUserTasks();
