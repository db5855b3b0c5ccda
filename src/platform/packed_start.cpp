// The entry point of a packed program (core/packed_image.h): unpacks the program's sections in
// place, gives each its own protection back and starts the program. It runs before anything of
// the program exists, so everything it uses is in its own section: the decoder is inlined into
// it (flatten), and it calls the system only through the import table, which the system has
// filled. The build checks its code for any reach outside (scripts/check-loader.sh).
#include <windows.h>

#include "core/jc.h"
#include "core/packed_image.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

DWORD ProtectionOf(DWORD characteristics) {
  const bool execute = characteristics & IMAGE_SCN_MEM_EXECUTE;
  if (characteristics & IMAGE_SCN_MEM_WRITE) return execute ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  return execute ? PAGE_EXECUTE_READ : PAGE_READONLY;
}

[[noreturn]] void Damaged() { ExitProcess(ERROR_BAD_EXE_FORMAT); }

}  // namespace

extern "C" __attribute__((used, flatten, section(".kvload"))) void StartPackedProgram() {
  uint8_t* const image = reinterpret_cast<uint8_t*>(&__ImageBase);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image + __ImageBase.e_lfanew);
  const IMAGE_SECTION_HEADER& last = IMAGE_FIRST_SECTION(nt)[nt->FileHeader.NumberOfSections - 1];
  const uint32_t imageSize = nt->OptionalHeader.SizeOfImage;
  const uint8_t* const payload = image + last.VirtualAddress;
  const uint32_t payloadSize = last.Misc.VirtualSize;
  const auto* header = reinterpret_cast<const PackedImageHeader*>(payload);
  if (payloadSize < sizeof *header || header->signature != kPackedImageSignature ||
      header->count > kMaxPackedSections ||
      header->count * sizeof(PackedSection) > payloadSize - sizeof *header)
    Damaged();
  const auto* sections = reinterpret_cast<const PackedSection*>(header + 1);
  for (uint32_t i = 0; i < header->count; ++i) {
    const PackedSection& s = sections[i];
    if (s.blockOffset > payloadSize || s.blockSize > payloadSize - s.blockOffset ||
        s.address > imageSize || s.size > imageSize - s.address)
      Damaged();
    uint8_t* const target = image + s.address;
    if (UnpackBlock({payload + s.blockOffset, s.blockSize}, {target, s.size}) != s.size) Damaged();
    DWORD previous;
    VirtualProtect(target, s.size, ProtectionOf(s.characteristics), &previous);
  }
  FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
  reinterpret_cast<void (*)()>(image + header->entryPoint)();
}
