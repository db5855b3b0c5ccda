// Encode then decode at the level named by the first byte: the decoded bytes must equal the
// input and the block must respect the encoder's bound.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/jc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const PackLevel levels[] = {PackLevel::Fast, PackLevel::Normal, PackLevel::Max};
  const PackLevel level = levels[data[0] % 3];
  // The second byte, when present, stretches the input by repetition so that long matches,
  // raw runs and far distances all show up.
  std::vector<uint8_t> input(data + 1, data + size);
  if (size > 2 && (data[1] & 0x80)) {
    const size_t copies = data[1] & 0x3F;
    const std::vector<uint8_t> once = input;
    // Capped so that one run stays quick at the slowest level.
    for (size_t c = 0; c < copies && input.size() + once.size() <= (256u << 10); ++c)
      input.insert(input.end(), once.begin(), once.end());
  }
  std::vector<uint8_t> block;
  PackBlock(input, level, block);
  if (block.size() > PackBound(input.size())) __builtin_trap();
  std::vector<uint8_t> output(input.size() + 8);
  UnpackResult result;
  if (UnpackBlock(block, output, &result) != input.size() || result != UnpackResult::Ok) __builtin_trap();
  if (!input.empty() && std::memcmp(output.data(), input.data(), input.size()) != 0) __builtin_trap();
  return 0;
}
