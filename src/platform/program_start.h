#pragma once
// Start-up of the stub and the uninstaller without the C runtime's start-up code: they use none
// of its services (argument vectors, environment copies, floating-point set-up, exit handlers,
// thread-local storage), only the global constructors, which their entry point runs itself.

// Runs the constructors of the program's static objects, as the runtime's start-up would.
void RunGlobalConstructors();
