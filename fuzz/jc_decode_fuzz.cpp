// The decoder on arbitrary bytes: whatever the block says, it must stay inside the block and
// the destination. The destination is exactly the claimed size (capped), so a write past it
// is caught by AddressSanitizer, and a copy of the input keeps reads to its own buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/jc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  // A real header from the fuzzer's bytes after the first two, so most inputs reach the stream.
  if (block.size() >= 2) {
    block[0] = 'J';
    block[1] = 'C';
  }
  uint32_t unpacked = BlockUnpackedSize(block);
  if (unpacked > (1u << 20)) unpacked &= 0xFFFFF;
  std::vector<uint8_t> destination(unpacked ? unpacked : 1);
  UnpackResult result;
  const uint32_t written = UnpackBlock(block, std::span<uint8_t>(destination.data(), unpacked), &result);
  if (written != 0 && (result != UnpackResult::Ok || written != BlockUnpackedSize(block))) __builtin_trap();
  if (written == 0 && result == UnpackResult::Ok && BlockUnpackedSize(block) != 0) __builtin_trap();
  return 0;
}
