// What each frame of a whole tape is to the program reader: told of every
// word, a listener marks the word's frames, which are its first frame and
// the next two with bit 7; a bad checksum and the words after the end,
// which it is told of as parts and faults, are marked again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "meaning_names.h"
#include "program/program_words.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

// In the order of ProgramFrameMeaning: a page tests the ids, so they stay as
// they are; the labels are what it shows.
constexpr std::array<MeaningName, kProgramFrameMeanings> kMeanings = {{
    {"read_in_dio", "read-in part: a pair's dio, where its word goes"},
    {"read_in_word", "read-in part: the word a pair stores"},
    {"read_in_jmp", "read-in part: its jmp, which starts what it loaded"},
    {"block_first", "a block's dio A, its first address"},
    {"block_end", "a block's dio B, just past its last address"},
    {"block_word", "a word a block stores"},
    {"checksum", "a block's checksum, which its words match"},
    {"start", "the jmp that starts the program"},
    {"passed_over", "passed over: a word where a dio or jmp must stand"},
    {"after_end", "after the jmp that ends the tape"},
    {"bad_checksum", "a block's checksum, which its words do not match"},
    {"cut_short", "a word of a part the tape ends inside"},
    {"unfinished", "a word the end of the tape leaves unfinished"},
    {"skipped", "no hole in channel 8: no word's frame"},
}};
static_assert(static_cast<int>(WordRole::kAfterEnd) ==
                  static_cast<int>(ProgramFrameMeaning::kAfterEnd) &&
              static_cast<int>(ProgramFrameMeaning::kSkipped) + 1 == kProgramFrameMeanings);

constexpr auto number(ProgramFrameMeaning meaning) { return static_cast<unsigned char>(meaning); }

class FrameRoles final : public ProgramListener {
 public:
  FrameRoles(std::span<const unsigned char> tape, unsigned char* meaning, unsigned char* place,
             unsigned char* bits, std::uint32_t* word, std::uint32_t* address)
      : tape_(tape), meaning_(meaning), word_(word), address_(address) {
    // Until told otherwise, a word's frames are of a part the tape ends
    // inside, or, the last few, of a word left unfinished.
    std::size_t binary = 0;
    for (std::size_t i = 0; i < tape.size(); ++i) {
      const bool of_word = (tape[i] & kBinaryFrame) != 0;
      meaning_[i] =
          number(of_word ? ProgramFrameMeaning::kCutShort : ProgramFrameMeaning::kSkipped);
      place[i] = of_word ? static_cast<unsigned char>(binary++ % 3) : kNoWordPlace;
      bits[i] = static_cast<unsigned char>(tape[i] & kFrameBits);
      word_[i] = 0;
      address_[i] = 0;
    }
    for (std::size_t i = tape.size(), left = binary % 3; i > 0 && left > 0; --i) {
      if (meaning_[i - 1] == number(ProgramFrameMeaning::kCutShort)) {
        meaning_[i - 1] = number(ProgramFrameMeaning::kUnfinished);
        --left;
      }
    }
  }

  bool wants_words() const override { return true; }
  // A checksum, a word passed over and a word after the end are stored
  // nowhere and name nothing: the reader gives them the field's first
  // address, which in field 0 looks like none but past it would tie them
  // to a word of memory.
  void word(std::uint64_t frame, WordRole role, std::uint32_t word,
            std::uint32_t address) override {
    const bool names_nothing =
        role == WordRole::kChecksum || role == WordRole::kPassedOver || role == WordRole::kAfterEnd;
    mark(frame, static_cast<unsigned char>(role), word, names_nothing ? 0 : address);
  }
  void part(const ProgramPart& part) override {
    if (part.kind == PartKind::kBlock && part.complete && !part.checksum_good()) {
      mark(part.checksum_frame, number(ProgramFrameMeaning::kBadChecksum), part.checksum_punched,
           0);
    }
  }
  // The frames after the end are words after the end, words passed over
  // and a word left unfinished, none of which names an address.
  void fault(const ProgramFault& fault) override {
    if (fault.kind != FaultKind::kAfterEnd) return;
    for (std::size_t i = fault.frame; i < tape_.size(); ++i) {
      if (meaning_[i] != number(ProgramFrameMeaning::kSkipped)) {
        meaning_[i] = number(ProgramFrameMeaning::kAfterEnd);
      }
    }
  }

 private:
  void mark(std::uint64_t frame, unsigned char meaning, std::uint32_t word, std::uint32_t address) {
    for (std::size_t i = frame, n = 0; i < tape_.size() && n < 3; ++i) {
      if ((tape_[i] & kBinaryFrame) == 0) continue;
      meaning_[i] = meaning;
      word_[i] = word;
      address_[i] = address;
      ++n;
    }
  }

  std::span<const unsigned char> tape_;
  unsigned char* meaning_;
  std::uint32_t* word_;
  std::uint32_t* address_;
};

}  // namespace

void program_frames(const unsigned char* tape, std::size_t size, unsigned field,
                    unsigned char* meaning, unsigned char* place, unsigned char* bits,
                    std::uint32_t* word, std::uint32_t* address) {
  FrameRoles roles({tape, size}, meaning, place, bits, word, address);
  ProgramReader reader(roles, field);
  reader.write(tape, size);
  reader.close();
}

const char* program_frame_meaning_id(int meaning) noexcept {
  return meaning_id(kMeanings, meaning);
}
const char* program_frame_meaning_label(int meaning) noexcept {
  return meaning_label(kMeanings, meaning);
}

}  // namespace tapewise
