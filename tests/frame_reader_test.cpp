// What each frame means to tape to text and to the listing: frame by frame
// on a damaged tape written out, the same however the tape is cut, skipped
// or copied along the way, and on random tapes what the real conversions
// make of them.
#include "tapewise/frame_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;

// Everything a reader says of each frame.
struct Meanings {
  std::vector<unsigned char> text, character, listing, bits;
  std::vector<std::uint32_t> word;

  explicit Meanings(std::size_t size = 0)
      : text(size), character(size), listing(size), bits(size), word(size) {}
  bool operator==(const Meanings&) const = default;
  Meanings tail(std::size_t from) const {
    Meanings rest;
    const auto cut = [from](const auto& all) {
      return std::remove_cvref_t<decltype(all)>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                all.end());
    };
    rest.text = cut(text);
    rest.character = cut(character);
    rest.listing = cut(listing);
    rest.bits = cut(bits);
    rest.word = cut(word);
    return rest;
  }
};

// Reads the tape on from where the reader is, in pieces ending at the cuts.
Meanings read(FrameReader& reader, const std::string& tape,
              const std::vector<std::size_t>& cuts = {}) {
  Meanings m(tape.size());
  const auto* frames = reinterpret_cast<const unsigned char*>(tape.data());
  std::size_t start = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(tape.size());
  for (const std::size_t end : ends) {
    reader.read(frames + start, end - start, m.text.data() + start, m.character.data() + start,
                m.listing.data() + start, m.word.data() + start, m.bits.data() + start);
    start = end;
  }
  return m;
}

void skip(FrameReader& reader, const std::string& tape) {
  reader.skip(reinterpret_cast<const unsigned char*>(tape.data()), tape.size());
}

constexpr auto T = [](TextMeaning m) { return static_cast<unsigned char>(m); };
constexpr auto L = [](ListMeaning m) { return static_cast<unsigned char>(m); };

// BC shifts up, 31 is "A", BA shifts down, 31 is "a", BF ends the line, 0B
// closes; then a blank frame, B1 (four holes), 70 (three, bit 6 among
// them), 8A (code 012, no character) and F0 (four holes, bits 7 and 6).
// To the listing, the frames with bit 7 alone are a word's, three to a
// word; F0 is skipped.
const std::string kTape = from_hex("BC 31 BA 31 BF 0B 00 B1 70 8A F0");
Meanings tape_meanings() {
  Meanings m;
  using TM = TextMeaning;
  using LM = ListMeaning;
  m.text = {T(TM::kShiftUp), T(TM::kCharacter),   T(TM::kShiftDown), T(TM::kCharacter),
            T(TM::kLineEnd), T(TM::kClosing),     T(TM::kBlank),     T(TM::kBadParity),
            T(TM::kBit6),    T(TM::kNoCharacter), T(TM::kBadParity)};
  m.character = {0, 'A', 0, 'a', '\n', '@', 0, 0, 0, 0, 0};
  m.listing = {L(LM::kWordFirst), L(LM::kDot),        L(LM::kWordSecond), L(LM::kDot),
               L(LM::kWordThird), L(LM::kDot),        L(LM::kDot),        L(LM::kWordFirst),
               L(LM::kDot),       L(LM::kWordSecond), L(LM::kSkipped)};
  m.word = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  m.bits = {074, 061, 072, 061, 077, 013, 000, 061, 060, 012, 060};
  return m;
}

TEST(FrameReader, SaysWhatEachFrameIs) {
  FrameReader reader;
  EXPECT_EQ(read(reader, kTape), tape_meanings());
}

// The case and the word go on from piece to piece, wherever the tape is
// cut.
TEST(FrameReader, CarriesTheCaseAndTheWordAcrossPieces) {
  for (std::size_t cut = 0; cut <= kTape.size(); ++cut) {
    FrameReader reader;
    EXPECT_EQ(read(reader, kTape, {cut, cut}), tape_meanings()) << "cut at " << cut;
  }
  FrameReader reader;
  EXPECT_EQ(read(reader, kTape, test_support::every_position(kTape.size())), tape_meanings());
}

// Skipping a part of the tape leaves the reader where reading it would.
TEST(FrameReader, SkipsToAnyFrame) {
  for (std::size_t from = 0; from <= kTape.size(); ++from) {
    FrameReader reader;
    skip(reader, kTape.substr(0, from));
    EXPECT_EQ(read(reader, kTape.substr(from)), tape_meanings().tail(from)) << "from " << from;
  }
}

// The same on a tape long enough to be skipped eight frames at a time: the
// case from the last shift, and the words counted from every frame with bit
// 7 alone.
TEST(FrameReader, SkipsALongPieceAsReadingIt) {
  // 40 frames: a shift up, then in each run of eight 81 C1 31 BA 82 F0 83
  // 00, the words' frames 81 82 83 and BA, with C1 and F0 skipped.
  std::string tape = from_hex("BC");
  for (int i = 0; i < 5; ++i) tape += from_hex("81 C1 31 BA 82 F0 83 00");
  tape += from_hex("BC 31 84 85 86");
  for (std::size_t from = 0; from < tape.size() - 4; ++from) {
    FrameReader reader;
    skip(reader, tape.substr(0, from));
    const Meanings rest = read(reader, tape.substr(from));
    FrameReader whole;
    EXPECT_EQ(rest, read(whole, tape).tail(from)) << "from " << from;
  }
  // Past the 42 frames up to the last BC, 22 of them of words: 31 in upper
  // case, then the second and third frames of word 7 and the first of 8.
  FrameReader reader;
  skip(reader, tape.substr(0, 42));
  const Meanings rest = read(reader, tape.substr(42));
  EXPECT_EQ(rest.character[0], 'A');
  EXPECT_EQ(rest.word, (std::vector<std::uint32_t>{7, 7, 7, 8}));
  EXPECT_EQ(rest.listing,
            (std::vector<unsigned char>{L(ListMeaning::kDot), L(ListMeaning::kWordSecond),
                                        L(ListMeaning::kWordThird), L(ListMeaning::kWordFirst)}));
}

// A copy goes on from where the reader was, apart from it.
TEST(FrameReader, CopiesCarryOnAlone) {
  FrameReader reader;
  skip(reader, kTape.substr(0, 3));
  FrameReader copy = reader;
  skip(reader, kTape.substr(3));
  EXPECT_EQ(read(copy, kTape.substr(3)), tape_meanings().tail(3));
}

// Outputs given as null are left alone.
TEST(FrameReader, TakesNullForWhatIsNotWanted) {
  const Meanings expected = tape_meanings();
  std::vector<unsigned char> text(kTape.size());
  FrameReader reader;
  reader.read(reinterpret_cast<const unsigned char*>(kTape.data()), kTape.size(), text.data(),
              nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(text, expected.text);
  std::vector<std::uint32_t> word(kTape.size());
  FrameReader again;
  again.read(reinterpret_cast<const unsigned char*>(kTape.data()), kTape.size(), nullptr, nullptr,
             nullptr, word.data(), nullptr);
  EXPECT_EQ(word, expected.word);
}

// On random tapes cut anywhere, read and skipped by turns: the characters
// are the decoder's text, the meanings add up to its counts, and the words'
// bits are the listing's words.
TEST(FrameReader, AgreesWithTheConversions) {
  std::mt19937 random(36);
  for (int round = 0; round < 60; ++round) {
    std::string tape = round % 2 == 0 ? test_support::random_binary_tape(random, random() % 3000)
                                      : std::string(random() % 3000, '\0');
    if (round % 2 == 1) {
      for (char& frame : tape) frame = static_cast<char>(random());
    }
    FrameReader reader;
    Meanings whole = read(reader, tape);
    // Cut and partly skipped, the frames read say the same.
    std::vector<std::size_t> cuts;
    for (std::size_t i = random() % 8; i > 0; --i) cuts.push_back(random() % (tape.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(tape.size());
    FrameReader pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::string piece = tape.substr(start, cuts[i] - start);
      if (i % 2 == 0) {
        skip(pieces, piece);
      } else {
        const Meanings got = read(pieces, piece);
        Meanings want = whole.tail(start);
        want.text.resize(piece.size());
        want.character.resize(piece.size());
        want.listing.resize(piece.size());
        want.bits.resize(piece.size());
        want.word.resize(piece.size());
        EXPECT_EQ(got, want) << "piece at " << start;
      }
      start = cuts[i];
    }

    std::string text;
    DecoderCounts counts{};
    const std::string decoded = decode(tape, counts);
    std::vector<std::uint64_t> of(kTextMeanings);
    for (std::size_t i = 0; i < tape.size(); ++i) {
      if (whole.character[i] != 0) text += static_cast<char>(whole.character[i]);
      ++of[whole.text[i]];
    }
    EXPECT_EQ(text, decoded);
    using TM = TextMeaning;
    EXPECT_EQ(of[T(TM::kShiftUp)] + of[T(TM::kShiftDown)], counts.shift_frames);
    EXPECT_EQ(of[T(TM::kLineEnd)], counts.carriage_return_frames);
    EXPECT_EQ(of[T(TM::kClosing)], counts.closing_frames);
    EXPECT_EQ(of[T(TM::kBlank)], counts.blank_frames);
    EXPECT_EQ(of[T(TM::kBadParity)], counts.bad_parity_frames);
    EXPECT_EQ(of[T(TM::kBit6)], counts.bit6_frames);
    EXPECT_EQ(of[T(TM::kNoCharacter)], counts.no_character_frames);

    // perline 0 and gap 0: a word or a dot a line.
    std::vector<std::string> items;
    std::string word;
    for (std::size_t i = 0; i < tape.size(); ++i) {
      const auto listing = static_cast<ListMeaning>(whole.listing[i]);
      if (listing == ListMeaning::kDot) items.emplace_back(".");
      if (listing == ListMeaning::kSkipped || listing == ListMeaning::kDot) continue;
      word += static_cast<char>('0' + (whole.bits[i] >> 3));
      word += static_cast<char>('0' + (whole.bits[i] & 7));
      if (listing == ListMeaning::kWordThird) {
        EXPECT_EQ(whole.word[i], items.size() - static_cast<std::size_t>(
                                                    std::count(items.begin(), items.end(), ".")));
        items.push_back(word);
        word.clear();
      }
    }
    EXPECT_EQ(items, test_support::listed_items(list(tape, 0, 0)));
  }
}

// The ids, which callers test, stay as they are; a number past the last
// has none.
TEST(FrameReader, NamesEachMeaning) {
  const std::vector<std::string> text = {"character",  "line_end",   "closing",
                                         "shift_up",   "shift_down", "blank",
                                         "bad_parity", "bit6",       "no_character"};
  const std::vector<std::string> listing = {"dot", "word_first", "word_second", "word_third",
                                            "skipped"};
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    ASSERT_NE(text_meaning_id(i), nullptr);
    EXPECT_EQ(text_meaning_id(i), text[static_cast<std::size_t>(i)]);
    EXPECT_NE(text_meaning_label(i), nullptr);
  }
  for (int i = 0; i < static_cast<int>(listing.size()); ++i) {
    ASSERT_NE(list_meaning_id(i), nullptr);
    EXPECT_EQ(list_meaning_id(i), listing[static_cast<std::size_t>(i)]);
    EXPECT_NE(list_meaning_label(i), nullptr);
  }
  EXPECT_STREQ(text_meaning_label(6), "bad parity, dropped");
  EXPECT_STREQ(list_meaning_label(1), "word, first frame (top six bits)");
  for (const int past : {-1, 9}) {
    EXPECT_EQ(text_meaning_id(past), nullptr);
    EXPECT_EQ(text_meaning_label(past), nullptr);
  }
  for (const int past : {-1, 5}) {
    EXPECT_EQ(list_meaning_id(past), nullptr);
    EXPECT_EQ(list_meaning_label(past), nullptr);
  }
}

}  // namespace
}  // namespace tapewise
