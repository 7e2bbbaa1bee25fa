// What each frame of a program tape is to the reader: frame by frame on
// small tapes written out, in field 0 and past it, and on random tapes as
// the reader's own words say.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tapewise/program_tape.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;
using M = ProgramFrameMeaning;

struct Frames {
  std::vector<M> meaning;
  std::vector<unsigned> place;
  std::vector<unsigned> bits;
  std::vector<std::uint32_t> word;
  std::vector<std::uint32_t> address;
  bool operator==(const Frames&) const = default;
  friend void PrintTo(const Frames& f, std::ostream* os) {
    for (std::size_t i = 0; i < f.meaning.size(); ++i) {
      *os << "\n  " << program_frame_meaning_id(static_cast<int>(f.meaning[i])) << " " << f.place[i]
          << " " << std::oct << f.bits[i] << " " << f.word[i] << " " << f.address[i] << std::dec;
    }
  }
};

Frames frames_of(const std::string& tape, unsigned field) {
  const std::size_t n = tape.size();
  std::vector<unsigned char> meaning(n);
  std::vector<unsigned char> place(n);
  std::vector<unsigned char> bits(n);
  Frames f{.word = std::vector<std::uint32_t>(n), .address = std::vector<std::uint32_t>(n)};
  program_frames(reinterpret_cast<const unsigned char*>(tape.data()), n, field, meaning.data(),
                 place.data(), bits.data(), f.word.data(), f.address.data());
  for (std::size_t i = 0; i < n; ++i) {
    f.meaning.push_back(static_cast<M>(meaning[i]));
    f.place.push_back(place[i]);
    f.bits.push_back(bits[i]);
  }
  return f;
}

// The three frames of a word, each the same.
void add_word(Frames& f, M meaning, std::uint32_t word, std::uint32_t address) {
  for (unsigned i = 0; i < 3; ++i) {
    f.meaning.push_back(meaning);
    f.place.push_back(i);
    f.bits.push_back((word >> (12 - 6 * i)) & 077);
    f.word.push_back(word);
    f.address.push_back(address);
  }
}
void add_frame(Frames& f, M meaning, unsigned place, unsigned bits) {
  f.meaning.push_back(meaning);
  f.place.push_back(place);
  f.bits.push_back(bits);
  f.word.push_back(0);
  f.address.push_back(0);
}

// A read-in part, dio 100, 123456, jmp 100, with a blank frame between its
// first two words.
const std::string kReadIn = from_hex("9A 81 80 00 8A 9C AE B0 81 80");

TEST(ProgramFrames, OfAReadInPart) {
  for (const unsigned field : {0U, 1U}) {
    const std::uint32_t base = field * 010000;
    Frames expected;
    add_word(expected, M::kReadInDio, 0320100, base + 0100);
    add_frame(expected, M::kSkipped, kNoWordPlace, 0);
    add_word(expected, M::kReadInWord, 0123456, base + 0100);
    add_word(expected, M::kReadInJmp, 0600100, base + 0100);
    EXPECT_EQ(frames_of(kReadIn, field), expected) << "field " << field;
  }
  // In place of the jmp, two frames of a word the tape leaves unfinished.
  Frames expected;
  add_word(expected, M::kReadInDio, 0320100, 0100);
  add_frame(expected, M::kSkipped, kNoWordPlace, 0);
  add_word(expected, M::kReadInWord, 0123456, 0100);
  add_frame(expected, M::kUnfinished, 0, 001);
  add_frame(expected, M::kUnfinished, 1, 002);
  EXPECT_EQ(frames_of(from_hex("9A 81 80 00 8A 9C AE 81 82"), 0), expected);
}

// After the read-in part (dio 100, 0, jmp 100), a block of one word for
// 200 whose checksum is 640403 where its words make 320200 + 320201 + 1 =
// 640402, the start, jmp 200, and a word after it; in field 0 and in field
// 1, where the checksum and the word after the end still name no address.
TEST(ProgramFrames, OfBlocksWithABadChecksumAndAWordAfterTheEnd) {
  const std::string tape = from_hex(
      "9A 81 80  80 80 80  B0 81 80"
      "  9A 82 80  9A 82 81  80 80 81  B4 84 83  B0 82 80  80 80 81");
  Frames expected;
  for (const unsigned field : {1U, 0U}) {
    const std::uint32_t base = field * 010000;
    expected = Frames{};
    add_word(expected, M::kReadInDio, 0320100, base + 0100);
    add_word(expected, M::kReadInWord, 0, base + 0100);
    add_word(expected, M::kReadInJmp, 0600100, base + 0100);
    add_word(expected, M::kBlockFirst, 0320200, base + 0200);
    add_word(expected, M::kBlockEnd, 0320201, base + 0201);
    add_word(expected, M::kBlockWord, 1, base + 0200);
    add_word(expected, M::kBadChecksum, 0640403, 0);
    add_word(expected, M::kStart, 0600200, base + 0200);
    add_word(expected, M::kAfterEnd, 1, 0);
    EXPECT_EQ(frames_of(tape, field), expected) << "field " << field;
  }

  // Two frames of a word left unfinished after the end are after the end
  // too.
  Frames after = expected;
  add_frame(after, M::kAfterEnd, 0, 001);
  add_frame(after, M::kAfterEnd, 1, 002);
  EXPECT_EQ(frames_of(tape + from_hex("81 82"), 0), after);

  // With the checksum right, it is one; cut inside the block's word, the
  // block's dio words are read and its word is unfinished.
  std::string good = tape;
  good[20] = static_cast<char>(0x82);
  Frames mended = expected;
  for (std::size_t i = 18; i < 21; ++i) {
    mended.meaning[i] = M::kChecksum;
    mended.word[i] = 0640402;
  }
  mended.bits[20] = 002;
  EXPECT_EQ(frames_of(good, 0), mended);
  Frames cut;
  add_word(cut, M::kReadInDio, 0320100, 0100);
  add_word(cut, M::kReadInWord, 0, 0100);
  add_word(cut, M::kReadInJmp, 0600100, 0100);
  add_word(cut, M::kBlockFirst, 0320200, 0200);
  add_word(cut, M::kBlockEnd, 0320201, 0201);
  add_frame(cut, M::kUnfinished, 0, 000);
  EXPECT_EQ(frames_of(tape.substr(0, 16), 0), cut);
}

// On random tapes: every frame with bit 7 has its place among its word's
// frames and its six bits, every other is skipped, and every word the
// reader tells of has its frames marked with its role (or, for a
// checksum, a bad one; after the end, the frames are after the end).
class Words final : public ProgramListener {
 public:
  bool wants_words() const override { return true; }
  void word(std::uint64_t frame, WordRole role, std::uint32_t word,
            std::uint32_t /*address*/) override {
    told.push_back({frame, role, word});
  }
  struct Told {
    std::uint64_t frame;
    WordRole role;
    std::uint32_t word;
  };
  std::vector<Told> told;
};

TEST(ProgramFrames, OfRandomTapesAreTheReadersWords) {
  std::mt19937 random(36);
  for (int round = 0; round < 100; ++round) {
    std::string tape = test_support::random_binary_tape(random, random() % 600);
    if (round % 3 == 0) tape.insert(0, from_hex("9A 81 80  80 80 80  B0 81 80"));
    const Frames f = frames_of(tape, round % 2);
    Words words;
    ProgramReader reader(words, round % 2);
    reader.write(tape);
    reader.close();
    unsigned binary = 0;
    for (std::size_t i = 0; i < tape.size(); ++i) {
      const auto frame = static_cast<unsigned char>(tape[i]);
      EXPECT_EQ(f.bits[i], frame & 077U);
      if ((frame & 0x80) == 0) {
        EXPECT_EQ(f.meaning[i], M::kSkipped);
        EXPECT_EQ(f.place[i], kNoWordPlace);
      } else {
        EXPECT_NE(f.meaning[i], M::kSkipped);
        EXPECT_EQ(f.place[i], binary++ % 3);
      }
    }
    for (const Words::Told& told : words.told) {
      const auto meaning = f.meaning[told.frame];
      const auto role = static_cast<M>(told.role);
      EXPECT_TRUE(meaning == role || meaning == M::kAfterEnd ||
                  (role == M::kChecksum && meaning == M::kBadChecksum))
          << "frame " << told.frame;
      EXPECT_EQ(f.word[told.frame], told.word) << "frame " << told.frame;
    }
  }
}

TEST(ProgramFrames, NamesEachMeaning) {
  const std::vector<std::string> ids = {
      "read_in_dio",  "read_in_word", "read_in_jmp", "block_first", "block_end",
      "block_word",   "checksum",     "start",       "passed_over", "after_end",
      "bad_checksum", "cut_short",    "unfinished",  "skipped"};
  for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
    ASSERT_NE(program_frame_meaning_id(i), nullptr);
    EXPECT_EQ(program_frame_meaning_id(i), ids[static_cast<std::size_t>(i)]);
    EXPECT_NE(program_frame_meaning_label(i), nullptr);
  }
  EXPECT_STREQ(program_frame_meaning_label(5), "a word a block stores");
  for (const int past : {-1, 14}) {
    EXPECT_EQ(program_frame_meaning_id(past), nullptr);
    EXPECT_EQ(program_frame_meaning_label(past), nullptr);
  }
}

}  // namespace
}  // namespace tapewise
