// damage.cpp: reads a tape image on standard input and reports what it
// holds, read both ways: as a FIO-DEC tape (tapewise -a), with the frames
// that reading drops and why, and as a binary tape (the listing).
//
//   damage < old.tape
#include <tapewise/tapewise.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The text and the listing themselves are not wanted here, only the counts.
class Discard final : public tapewise::Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t /*size*/) override { return true; }
};

void row(const char* name, std::uint64_t count) {
  std::printf("  %-34s%8llu\n", name, static_cast<unsigned long long>(count));
}

}  // namespace

int main() {
  Discard discard;
  tapewise::Decoder decoder(discard);
  tapewise::Lister lister(discard);
  std::vector<unsigned char> piece(1 << 16);
  for (;;) {
    const std::size_t size = std::fread(piece.data(), 1, piece.size(), stdin);
    if (size == 0) break;
    decoder.write(piece.data(), size);
    lister.write(piece.data(), size);
  }
  if (std::ferror(stdin) != 0) {
    std::perror("damage: standard input");
    return 1;
  }
  decoder.close();
  lister.close();

  const tapewise::DecoderCounts text = decoder.counts();
  std::printf("frames read %llu\n", static_cast<unsigned long long>(text.input_frames));
  std::printf("as FIO-DEC text (tapewise -a):\n");
  row("characters", text.characters);
  row("  of them line ends", text.carriage_return_frames);
  row("  of them closing frames", text.closing_frames);
  row("shift frames", text.shift_frames);
  row("dropped, blank", text.blank_frames);
  row("dropped, bad parity", text.bad_parity_frames);
  row("dropped, bit 6 punched", text.bit6_frames);
  row("dropped, code without a character", text.no_character_frames);

  const tapewise::ListerCounts binary = lister.counts();
  std::printf("as a binary tape (tapewise):\n");
  row("words", binary.words);
  row("dots", binary.dots);
  row("skipped, bits 7 and 6", binary.skipped_frames);
  row("frames of a last word cut short", binary.partial_word_frames);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
