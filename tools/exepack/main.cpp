// Packs one of our programs in place after it is linked (core/packed_image.h), and says what
// that saved. The build runs it on the stub and the uninstaller.
//   exepack PROGRAM
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/packed_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: exepack PROGRAM\n");
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "exepack: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> packed;
  std::string reason;
  if (!PackProgram(program, packed, reason)) {
    std::fprintf(stderr, "exepack: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
  }
  // Written beside it and renamed over it, so that a failed write leaves the program whole.
  const std::string temporary = path + ".packing";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  out.close();
  std::error_code error;
  std::filesystem::permissions(temporary, std::filesystem::status(path).permissions(), error);
  if (!out || error || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "exepack: cannot write %s\n", path.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  std::printf("  packed: %zu bytes (%zu unpacked)\n", packed.size(), program.size());
  return 0;
}
