// Program start without the C runtime's start-up (about 8 KB of code, data and imports).
#include "platform/program_start.h"

// The linker's default script lists the constructors between a -1 and a 0.
extern "C" void (*__CTOR_LIST__[])();

void RunGlobalConstructors() {
  int count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  // From the last to the first, the order in which the runtime's start-up runs them.
  for (int i = count; i > 0; --i) __CTOR_LIST__[i]();
}

// Static objects register their destructors here. The programs end with ExitProcess, which runs
// none of them, so nothing needs keeping.
extern "C" int atexit(void (*)()) { return 0; }
