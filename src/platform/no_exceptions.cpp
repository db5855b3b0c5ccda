// The stub is built without exceptions. The standard library's throw helpers would pull in the
// whole exception runtime and the demangler (about 200 KB); here they end the process instead.
#include <windows.h>

namespace std {
[[noreturn]] void __throw_length_error(const char*) { ExitProcess(0); }
[[noreturn]] void __throw_bad_alloc() { ExitProcess(0); }
[[noreturn]] void __throw_bad_array_new_length() { ExitProcess(0); }
[[noreturn]] void __throw_logic_error(const char*) { ExitProcess(0); }
[[noreturn]] void __throw_out_of_range(const char*) { ExitProcess(0); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { ExitProcess(0); }
[[noreturn]] void __throw_invalid_argument(const char*) { ExitProcess(0); }
[[noreturn]] void __throw_bad_function_call() { ExitProcess(0); }
[[noreturn]] void __throw_system_error(int) { ExitProcess(0); }
}  // namespace std
