// The JC block encoder: parse the data into tokens at the level's effort, then emit the block
// (jc_encoder.h describes the parts).
#include "core/jc_encoder.h"

using namespace jc_encoder;

size_t PackBound(size_t size) {
  // Every byte as a 9-bit literal, one literal-width token, the end marker, whole words.
  return kJcHeaderSize + 4 * ((9 * static_cast<uint64_t>(size) + 10 + 12 + 31) / 32);
}

bool PackBlock(std::span<const uint8_t> data, PackLevel level, std::vector<uint8_t>& block) {
  // The header holds a 32-bit size; positions inside the encoder are 32-bit too.
  if (data.size() >= 0xFFFFFFFFu) {
    block.clear();
    return false;
  }
  const Input input(data);
  std::vector<Token> tokens;
  tokens.reserve(data.size() / 4 + 16);
  if (level == PackLevel::Fast) {
    ParseFast(data, tokens);
  } else if (level == PackLevel::Normal) {
    ParseOptimal(input, {20, 16, 48}, 9, tokens);
  } else {
    ParseOptimal(input, {22, 96, 192}, 9, tokens);
  }
  Emit(input, tokens, block);
  if (block.size() > PackBound(data.size())) {
    // Cannot happen with the choices above, which only take what pays; kept as the promise
    // of the bound.
    tokens.assign(data.size(), Token{1, 0, false});
    Emit(input, tokens, block);
  }
  return block.size() < data.size();
}
