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

// BC shifts up, 31 is "A", BA shifts down, 31 is "a", BF ends the line;
// then a blank frame, B1 (four holes), 70 (three, bit 6 among them), 8A
// (code 012, no character) and F0 (four holes, bits 7 and 6); 0B closes.
// To the listing, the frames with bit 7 alone are a word's, three to a
// word; F0 is skipped.
const std::string kTape = from_hex("BC 31 BA 31 BF 00 B1 70 8A F0 0B");
Meanings tape_meanings() {
  Meanings m;
  using TM = TextMeaning;
  using LM = ListMeaning;
  m.text = {T(TM::kShiftUp),     T(TM::kCharacter), T(TM::kShiftDown), T(TM::kCharacter),
            T(TM::kLineEnd),     T(TM::kBlank),     T(TM::kBadParity), T(TM::kBit6),
            T(TM::kNoCharacter), T(TM::kBadParity), T(TM::kClosing)};
  m.character = {0, 'A', 0, 'a', '\n', 0, 0, 0, 0, 0, '@'};
  m.listing = {L(LM::kWordFirst),  L(LM::kDot),     L(LM::kWordSecond), L(LM::kDot),
               L(LM::kWordThird),  L(LM::kDot),     L(LM::kWordFirst),  L(LM::kDot),
               L(LM::kWordSecond), L(LM::kSkipped), L(LM::kDot)};
  m.word = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  m.bits = {074, 061, 072, 061, 077, 000, 061, 060, 012, 060, 013};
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
    // Every fourth tape has no closing frame, so that all of it is text.
    if (round % 4 == 3) std::replace(tape.begin(), tape.end(), '\x0B', '\x8B');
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
    for (std::size_t i = 0; i < tape.size(); ++i) {
      if (whole.character[i] != 0) text += static_cast<char>(whole.character[i]);
    }
    EXPECT_EQ(text, decode(tape));
    // Up to the first closing frame the meanings add up to the decoder's
    // counts there, the blank frames before the first with holes being
    // leader; after it, blank frames are trailer and the rest after the
    // closing frame.
    const std::size_t closing = std::min(tape.find('\x0B'), tape.size());
    const std::size_t text_end = std::min(closing + 1, tape.size());
    DecoderCounts counts{};
    decode(tape.substr(0, text_end), counts);
    std::vector<std::uint64_t> of(kTextMeanings);
    for (std::size_t i = 0; i < text_end; ++i) ++of[whole.text[i]];
    using TM = TextMeaning;
    EXPECT_EQ(of[T(TM::kShiftUp)] + of[T(TM::kShiftDown)], counts.shift_frames);
    EXPECT_EQ(of[T(TM::kLineEnd)], counts.carriage_return_frames);
    EXPECT_EQ(of[T(TM::kClosing)], counts.closing_frames);
    EXPECT_EQ(of[T(TM::kLeader)], std::min(tape.find_first_not_of('\0'), tape.size()));
    EXPECT_EQ(of[T(TM::kBlank)] + of[T(TM::kLeader)], counts.blank_frames);
    EXPECT_EQ(of[T(TM::kBadParity)], counts.bad_parity_frames);
    EXPECT_EQ(of[T(TM::kBit6)], counts.bit6_frames);
    EXPECT_EQ(of[T(TM::kNoCharacter)], counts.no_character_frames);
    for (std::size_t i = text_end; i < tape.size(); ++i) {
      EXPECT_EQ(whole.text[i], T(tape[i] == 0 ? TM::kTrailer : TM::kAfterClosing)) << i;
    }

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

// A made text tape: four blank frames of leader; a title, "HIT" drawn in
// holes a column to a frame, H as FF 88 88 FF, I as 81 FF 81, T as 80 80
// FF 80 80, a blank frame between letters; sixteen blank frames; the text
// "Hi" and its closing frame; three blank frames of trailer, a "1" after
// the closing frame, and one more blank frame.
const std::string kTitled = from_hex(
    "00 00 00 00  FF 88 88 FF 00 81 FF 81 00 80 80 FF 80 80"
    "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "  BC 38 BA B9 0B  00 00 00  01 00");

// Where the title is, by the rule written out: past the leader's blank
// frames, a stretch more than half of whose frames with holes the decoder
// drops, one at least with bits 7 and 6 both, with at least sixteen blank
// frames after it and a frame after them, all in the first 4096 frames.
TEST(TextTitle, IsAPictureBeforeALongBlankRun) {
  const std::string gap(16, '\0');
  struct Case {
    const char* what;
    std::string tape;
    TextTitle title;
  };
  const std::vector<Case> cases = {
      {"the made tape", kTitled, {4, 18}},
      {"no title", from_hex("00 00 BC 38 BA B9 0B"), {}},
      {"a picture with nothing after it", from_hex("00 FF 88 FF") + gap, {}},
      {"fifteen blank frames are not enough",
       from_hex("FF 88 FF") + std::string(15, '\0') + from_hex("31 0B"),
       {}},
      {"half the holed frames dropped is text", from_hex("B1 38") + gap + from_hex("31 0B"), {}},
      // dio 100, 000005 and jmp 100: every frame of bad parity, none with
      // bits 7 and 6 both.
      {"a program's read-in part", from_hex("9A 81 80 80 80 85") + gap + from_hex("B0 81 80"), {}},
      {"a picture without bits 7 and 6 together", from_hex("81 88 81") + gap + from_hex("31"), {}},
      {"two pictures, one title",
       from_hex("FF 81") + gap + from_hex("FF FF") + gap + from_hex("31"),
       {0, 20}},
      {"a picture, then text with a gap",
       from_hex("FF 81") + gap + from_hex("31 32") + gap + from_hex("33"),
       {0, 2}},
      {"beyond the first 4096 frames",
       std::string(4090, '\0') + from_hex("FF FF") + gap + from_hex("31"),
       {}},
  };
  for (const Case& c : cases) {
    const TextTitle title =
        text_title(reinterpret_cast<const unsigned char*>(c.tape.data()), c.tape.size());
    EXPECT_EQ(title.first, c.title.first) << c.what;
    EXPECT_EQ(title.end, c.title.end) << c.what;
  }
}

// Told the title, the reader names the leader, the title, the text, the
// trailer and what comes after the closing frame, however the tape is cut
// or skipped; the title's frames give no character, and "1" after the
// closing frame is read as ever.
TEST(FrameReader, NamesATextTapesEnds) {
  using TM = TextMeaning;
  std::vector<unsigned char> text(4, T(TM::kLeader));
  text.insert(text.end(), 14, T(TM::kLeaderTitle));
  text.insert(text.end(), 16, T(TM::kLeader));
  for (const TM m : {TM::kShiftUp, TM::kCharacter, TM::kShiftDown, TM::kCharacter, TM::kClosing,
                     TM::kTrailer, TM::kTrailer, TM::kTrailer, TM::kAfterClosing, TM::kTrailer}) {
    text.push_back(T(m));
  }
  std::vector<unsigned char> character(34, 0);
  for (const char c : {'\0', 'H', '\0', 'i', '@', '\0', '\0', '\0', '1', '\0'}) {
    character.push_back(static_cast<unsigned char>(c));
  }
  ASSERT_EQ(text.size(), kTitled.size());
  for (std::size_t from = 0; from <= kTitled.size(); ++from) {
    FrameReader reader(TextTitle{4, 18});
    skip(reader, kTitled.substr(0, from));
    const Meanings rest = read(reader, kTitled.substr(from), {(kTitled.size() - from) / 2});
    EXPECT_EQ(rest.text, std::vector<unsigned char>(
                             text.begin() + static_cast<std::ptrdiff_t>(from), text.end()))
        << "from " << from;
    EXPECT_EQ(rest.character,
              std::vector<unsigned char>(character.begin() + static_cast<std::ptrdiff_t>(from),
                                         character.end()))
        << "from " << from;
  }
}

// The whole made tape, fed in two pieces cut anywhere and frame by frame:
// its ends counted and placed, "1" after the closing frame making it not
// intact.
TEST(TextTapeReader, CountsAndPlacesATextTapesEnds) {
  std::vector<std::vector<std::size_t>> cuttings;
  for (std::size_t cut = 0; cut <= kTitled.size(); ++cut) cuttings.push_back({cut});
  cuttings.push_back(test_support::every_position(kTitled.size()));
  for (const std::vector<std::size_t>& cuts : cuttings) {
    TextTapeReader reader;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
      reader.write(kTitled.substr(start, cut - start));
      start = cut;
    }
    reader.write(kTitled.substr(start));
    reader.close();
    const TextTapeCounts c = reader.counts();
    EXPECT_EQ(c.input_frames, 44U);
    EXPECT_EQ(c.leader_frames, 34U);
    EXPECT_EQ(c.title_frames, 14U);
    EXPECT_EQ(c.text_frames, 5U);
    EXPECT_EQ(c.trailer_frames, 4U);
    EXPECT_EQ(c.after_closing_frames, 1U);
    EXPECT_EQ(c.characters, 3U);
    EXPECT_EQ(c.shift_frames, 2U);
    EXPECT_EQ(c.closing_frames, 1U);
    EXPECT_EQ(c.carriage_return_frames + c.blank_frames + c.bad_parity_frames + c.bit6_frames +
                  c.no_character_frames,
              0U);
    EXPECT_EQ(reader.title().first, 4U);
    EXPECT_EQ(reader.title().end, 18U);
    EXPECT_EQ(reader.text_first_frame(), 34U);
    EXPECT_TRUE(reader.has_closing_frame());
    EXPECT_EQ(reader.closing_frame(), 38U);
    EXPECT_EQ(reader.first_frames(TextMeaning::kAfterClosing), std::vector<std::uint64_t>{42});
    EXPECT_TRUE(reader.first_frames(TextMeaning::kBadParity).empty());
    EXPECT_FALSE(reader.intact());
  }
}

// Without its closing frame a tape is cut short, and not intact; a frame of
// bad parity is placed; the text is whole with a closing frame and blank
// tape alone after it.
TEST(TextTapeReader, TellsATapeCutShortAndDamage) {
  TextTapeReader cut;
  cut.write(from_hex("00 00 BC 38 BA B9 B1"));
  cut.close();
  EXPECT_FALSE(cut.has_closing_frame());
  EXPECT_FALSE(cut.intact());
  EXPECT_EQ(cut.counts().leader_frames, 2U);
  EXPECT_EQ(cut.counts().text_frames, 5U);
  EXPECT_EQ(cut.counts().closing_frames, 0U);
  EXPECT_EQ(cut.first_frames(TextMeaning::kBadParity), std::vector<std::uint64_t>{6});

  TextTapeReader whole;
  whole.write(from_hex("00 BC 38 BA B9 0B 00 00"));
  whole.close();
  EXPECT_TRUE(whole.intact());
  EXPECT_EQ(whole.counts().trailer_frames, 2U);
  EXPECT_TRUE(whole.title().empty());
}

// On random tapes with leader, a title, text with damage, a closing frame
// and more after it, cut anywhere: the reader's counts and places are what
// a FrameReader told the title says of each frame.
TEST(TextTapeReader, AgreesWithTheFrameReader) {
  std::mt19937 random(37);
  for (int round = 0; round < 40; ++round) {
    std::string tape(random() % 40, '\0');
    if (round % 2 == 0)
      tape += from_hex("FF 88 88 FF 00 81 FF 81") + std::string(16 + random() % 9, '\0');
    std::string text = encode(std::string(random() % 9000, 'a'));
    for (char& frame : text) {
      if (random() % 50 == 0) frame = static_cast<char>(random());
    }
    tape += text + std::string(random() % 30, '\0');
    for (int i = static_cast<int>(random() % 20); i > 0; --i)
      tape += static_cast<char>(random() % 3);
    const auto* frames = reinterpret_cast<const unsigned char*>(tape.data());
    FrameReader whole(text_title(frames, tape.size()));
    const Meanings m = read(whole, tape);
    std::vector<std::uint64_t> of(kTextMeanings);
    std::vector<std::vector<std::uint64_t>> first(kTextMeanings);
    for (std::size_t i = 0; i < tape.size(); ++i) {
      ++of[m.text[i]];
      if (first[m.text[i]].size() < TextTapeReader::kFramesKept) first[m.text[i]].push_back(i);
    }
    TextTapeReader reader;
    std::size_t at = 0;
    while (at < tape.size()) {
      const std::size_t n = std::min<std::size_t>(tape.size() - at, random() % 6000);
      reader.write(frames + at, n);
      at += n;
    }
    reader.close();
    const TextTapeCounts c = reader.counts();
    using TM = TextMeaning;
    EXPECT_EQ(c.input_frames, tape.size());
    EXPECT_EQ(c.leader_frames, of[T(TM::kLeader)] + of[T(TM::kLeaderTitle)]);
    EXPECT_EQ(c.title_frames, of[T(TM::kLeaderTitle)]);
    EXPECT_EQ(c.trailer_frames, of[T(TM::kTrailer)]);
    EXPECT_EQ(c.after_closing_frames, of[T(TM::kAfterClosing)]);
    EXPECT_EQ(c.shift_frames, of[T(TM::kShiftUp)] + of[T(TM::kShiftDown)]);
    EXPECT_EQ(c.closing_frames, of[T(TM::kClosing)]);
    EXPECT_EQ(c.blank_frames, of[T(TM::kBlank)]);
    EXPECT_EQ(c.bad_parity_frames, of[T(TM::kBadParity)]);
    EXPECT_EQ(c.bit6_frames, of[T(TM::kBit6)]);
    EXPECT_EQ(c.no_character_frames, of[T(TM::kNoCharacter)]);
    EXPECT_EQ(c.characters, of[T(TM::kCharacter)] + of[T(TM::kLineEnd)] + of[T(TM::kClosing)]);
    for (const TM kept : {TM::kBadParity, TM::kBit6, TM::kNoCharacter, TM::kAfterClosing}) {
      EXPECT_EQ(reader.first_frames(kept), first[T(kept)]) << "round " << round;
    }
    if (!first[T(TM::kClosing)].empty()) {
      EXPECT_EQ(reader.closing_frame(), first[T(TM::kClosing)][0]);
    }
  }
}

// The ids, which callers test, stay as they are; a number past the last
// has none.
TEST(FrameReader, NamesEachMeaning) {
  const std::vector<std::string> text = {"character",    "line_end", "closing",      "shift_up",
                                         "shift_down",   "blank",    "bad_parity",   "bit6",
                                         "no_character", "leader",   "leader_title", "trailer",
                                         "after_closing"};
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
  for (const int past : {-1, 13}) {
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
