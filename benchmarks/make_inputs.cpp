// Writes the benchmark's inputs into a folder, the same bytes on every run:
//
//   text.txt     mixed-case English-like text with digits, punctuation, tabs
//   binary.tape  a binary tape as punched: blank leader between blocks of
//                words, and now and then a frame with bits 7 and 6 punched
//   random.bin   random bytes
//   program.tape a program tape: a loader read in, then blocks of many words
//   small.txt    1 KiB of the same text, to time start-up
//
//   tapewise_make_inputs DIR [SIZE]     SIZE in bytes, 64 MiB by default
#include <cstdio>
#include <cstdlib>
#include <string>

#include "inputs.h"

namespace {

constexpr std::size_t kDefaultSize = 64U << 20;
constexpr std::size_t kSmallSize = 1024;

bool save(const std::string& dir, const char* name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !ok) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    (void)std::fputs("usage: tapewise_make_inputs DIR [SIZE]\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const std::size_t size = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : kDefaultSize;
  using namespace tapewise::bench;
  Random random(kSeed);
  const bool ok = save(dir, "text.txt", english(random, size)) &&
                  save(dir, "small.txt", english(random, kSmallSize)) &&
                  save(dir, "binary.tape", binary_tape(random, size)) &&
                  save(dir, "random.bin", random_bytes(random, size)) &&
                  save(dir, "program.tape", program_tape(random, size));
  return ok ? 0 : 1;
}
