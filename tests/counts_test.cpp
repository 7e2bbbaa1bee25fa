// What the converters count: the same on every kernel and however the
// input is cut, after every piece as well as at the end, and adding up.
// The expected counts are worked out here frame by frame from the rules
// of the tape, apart from the converters' own tables and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "converter.h"
#include "feeding.h"
#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {

// The counts compared field by field, and printed with their names, as
// count_fields lists them.
template <class Counts>
concept CountsStruct =
    std::is_same_v<Counts, EncoderCounts> || std::is_same_v<Counts, DecoderCounts> ||
    std::is_same_v<Counts, ListerCounts> || std::is_same_v<Counts, UnlisterCounts>;

template <CountsStruct Counts>
bool operator==(const Counts& a, const Counts& b) {
  return test_support::same_counts(a, b);
}
template <CountsStruct Counts>
void PrintTo(const Counts& counts, std::ostream* os) {
  *os << test_support::counts_text(counts);
}

namespace {

using test_support::from_hex;
using test_support::kCodeTable;
using test_support::to_hex;

// The counts of a tape, frame by frame: the three control frames first, as
// whole bytes; then parity over all eight holes, bit 6, and the code's
// character in the table (the same in both cases wherever there is none).
DecoderCounts expected_decoder_counts(std::string_view tape) {
  DecoderCounts c;
  for (const char byte : tape) {
    const auto frame = static_cast<unsigned char>(byte);
    ++c.input_frames;
    if (frame == 0xBA || frame == 0xBC) {
      ++c.shift_frames;
    } else if (frame == 0xBF) {
      ++c.characters;
      ++c.carriage_return_frames;
    } else if (frame == 0x00) {
      ++c.blank_frames;
    } else if (std::popcount(unsigned{frame}) % 2 == 0) {
      ++c.bad_parity_frames;
    } else if ((frame & 0x40) != 0) {
      ++c.bit6_frames;
    } else if (kCodeTable[frame & 0x3F].lower == 0) {
      ++c.no_character_frames;
    } else {
      ++c.characters;
      if (frame == 0x0B) ++c.closing_frames;
    }
  }
  return c;
}

// Bytes that have a code: those in the table, and the line feed.
bool has_code(char byte) {
  if (byte == '\n') return true;
  if (byte == 0) return false;
  return std::any_of(kCodeTable.begin(), kCodeTable.end(),
                     [byte](const auto& row) { return row.lower == byte || row.upper == byte; });
}

// The encoder's counts, from its text and the tape it punched: a shift
// frame is a byte 0xBA or 0xBC, which no character is punched as.
EncoderCounts expected_encoder_counts(std::string_view text, std::string_view tape,
                                      std::size_t leader, std::size_t trailer, bool closed) {
  EncoderCounts c;
  c.input_bytes = text.size();
  for (const char byte : text) c.dropped_bytes += has_code(byte) ? 0 : 1;
  c.punched_frames = tape.size();
  for (const char frame : tape.substr(leader)) {
    c.shift_frames += frame == '\xBA' || frame == '\xBC' ? 1 : 0;
  }
  c.blank_frames = leader + (closed ? trailer : 0);
  c.closing_frames = closed ? 1 : 0;
  return c;
}

ListerCounts expected_lister_counts(std::string_view tape) {
  ListerCounts c;
  std::uint64_t binary = 0;
  for (const char byte : tape) {
    const auto frame = static_cast<unsigned char>(byte);
    ++c.input_frames;
    if (frame < 0x80) {
      ++c.dots;
    } else if (frame >= 0xC0) {
      ++c.skipped_frames;
    } else {
      ++binary;
    }
  }
  c.words = binary / 3;
  c.partial_word_frames = binary % 3;
  return c;
}

// The Unlister's counts, from the listing it has read so far, which holds
// only whole words, dots, separators and at most one mistake: a byte that
// has no place in a listing, or a CR without a line feed. The reading
// stops at the byte that shows a mistake, having counted it; a word is
// counted once a byte after it is read, or at the end.
UnlisterCounts expected_unlister_counts(std::string_view listing, bool closed) {
  UnlisterCounts c;
  bool in_word = false;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const char byte = listing[i];
    ++c.input_bytes;
    if (i > 0 && listing[i - 1] == '\r' && byte != '\n') return c;
    if (byte >= '0' && byte <= '7') {
      in_word = true;
      continue;
    }
    c.words += in_word ? 1 : 0;
    in_word = false;
    if (byte == '.') {
      ++c.dots;
    } else if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') {
      return c;
    }
  }
  c.words += in_word && closed ? 1 : 0;
  return c;
}

// Tapes of every sort: random bytes; good FIO-DEC frames with a bad one
// now and then, in the middle of a block or at its edge; nothing but
// shifts and characters; binary frames with dots and skips among them.
std::vector<std::string> tapes() {
  std::mt19937 random(18);
  std::vector<std::string> all;
  std::string good;
  for (const auto& row : kCodeTable) {
    if (row.lower != 0 || row.frame == 0xBA || row.frame == 0xBC || row.frame == 0xBF) {
      good.push_back(static_cast<char>(row.frame));
    }
  }
  const std::string bad = from_hex("00 B1 70 8A FF 41 C3 7F 0E");
  for (int i = 0; i < 60; ++i) {
    const std::size_t size = random() % 700;
    std::string tape(size, '\0');
    for (char& frame : tape) {
      switch (i % 4) {
        case 0: frame = static_cast<char>(random()); break;
        case 1:
          frame = random() % 150 == 0 ? bad[random() % bad.size()] : good[random() % good.size()];
          break;
        case 2: frame = good[random() % good.size()]; break;
        default: frame = static_cast<char>(random() % 8 == 0 ? random() : 0x80 | random() % 64);
      }
    }
    all.push_back(tape);
  }
  all.push_back(test_support::all_bytes() + test_support::all_bytes());
  // More line ends and closing frames than a byte can count.
  std::string returns(40000, '\xBF');
  for (std::size_t i = 20000; i < returns.size(); i += 3) returns[i] = '\x0B';
  all.push_back(returns);
  // Blocks of nothing but binary frames, which the listing takes together.
  std::string binary(500, '\x81');
  binary[333] = '\0';
  all.push_back(binary);
  return all;
}

// Random cuts, sorted; repeats make empty pieces.
std::vector<std::size_t> random_cuts(std::size_t size, std::mt19937& random) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = random() % 6; i > 0; --i) cuts.push_back(random() % (size + 1));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

class Counts : public test_support::EveryKernel {};

// Feeds the input in pieces at the cuts; after each piece, the converter's
// counts are what expected gives for the input so far.
template <class Job, class Expected>
void expect_counts_along(Job job, std::string_view input, const std::vector<std::size_t>& cuts,
                         Expected expected) {
  StringSink sink;
  Converter<Job> converter(sink, job);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t end = i < cuts.size() ? cuts[i] : input.size();
    converter.write(test_support::as_bytes(input.substr(start, end - start)));
    start = end;
    ASSERT_EQ(converter.job().counts(), expected(input.substr(0, end), sink.text, false))
        << "after " << end << " of " << input.size() << " bytes";
  }
  converter.close();
  ASSERT_EQ(converter.job().counts(), expected(input, sink.text, true));
}

TEST_P(Counts, DecoderCountsEveryFrameByWhatItIs) {
  std::mt19937 random(6);
  for (const std::string& tape : tapes()) {
    expect_counts_along(decoding(kernel()), tape, random_cuts(tape.size(), random),
                        [](std::string_view read, std::string_view, bool) {
                          return expected_decoder_counts(read);
                        });
  }
}

TEST_P(Counts, EncoderCountsShiftsAndDroppedBytes) {
  std::mt19937 random(7);
  // Text: every byte value, and random mixtures of the cases with bytes
  // that have no code.
  std::vector<std::string> texts = {test_support::all_bytes() + test_support::all_bytes()};
  const std::string alphabet = "aZ@\b \t\n\r$1!:(\"\x80\xFF";
  for (int i = 0; i < 40; ++i) {
    std::string text(random() % 500, ' ');
    for (char& c : text) c = alphabet[random() % (i % 2 == 0 ? 4 : alphabet.size())];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    for (const std::pair<std::size_t, std::size_t> blank : {std::pair{0, 0}, {3, 70}}) {
      expect_counts_along(
          encoding(kernel(), blank.first, blank.second), text, random_cuts(text.size(), random),
          [blank](std::string_view read, std::string_view tape, bool closed) {
            return expected_encoder_counts(read, tape, blank.first, blank.second, closed);
          });
    }
  }
}

TEST_P(Counts, ListerCountsWordsDotsAndSkips) {
  std::mt19937 random(8);
  for (const std::string& tape : tapes()) {
    for (const auto& [perline, gap] : {std::pair{8, 1}, {2, 0}, {1, 40}}) {
      expect_counts_along(listing(kernel(), perline, gap), tape, random_cuts(tape.size(), random),
                          [](std::string_view read, std::string_view, bool) {
                            return expected_lister_counts(read);
                          });
    }
  }
}

TEST_P(Counts, UnlisterCountsBytesWordsAndDots) {
  std::mt19937 random(10);
  // The listings of tapes of every sort, with every line length; then the
  // same with a mistake put in after a separator, so that the reading
  // stops there.
  std::vector<std::string> listings;
  for (const std::string& tape : tapes()) {
    for (const auto& [perline, gap] : {std::pair{8, 1}, {2, 0}, {0, 2}}) {
      listings.push_back(list(tape, perline, gap));
    }
  }
  listings.emplace_back("010203\r\n.\t777777 ..\r\n\r\n");
  for (std::size_t i = 0, count = listings.size(); i < count; ++i) {
    std::string listing = listings[i];
    const std::size_t after = listing.find_first_of(" \n.", random() % (listing.size() + 1));
    if (after == std::string::npos) continue;
    listing.insert(after + 1, i % 2 == 0 ? "x" : "\r");
    listings.push_back(listing + "010203  ...");
  }
  for (const std::string& listing : listings) {
    expect_counts_along(unlisting(kernel()), listing, random_cuts(listing.size(), random),
                        [](std::string_view read, std::string_view, bool closed) {
                          return expected_unlister_counts(read, closed);
                        });
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Counts, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

// The counts add up as the header says, on random tapes and texts.
TEST(CountsAddUp, OnRandomInput) {
  std::mt19937 random(9);
  for (int i = 0; i < 50; ++i) {
    std::string input(random() % 2000, '\0');
    for (char& byte : input) byte = static_cast<char>(random());
    DecoderCounts d;
    decode(input, d);
    EXPECT_EQ(d.input_frames, d.characters + d.shift_frames + d.blank_frames + d.bad_parity_frames +
                                  d.bit6_frames + d.no_character_frames);
    EXPECT_LE(d.carriage_return_frames + d.closing_frames, d.characters);
    EncoderCounts e;
    encode(input, e, 5, 7);
    EXPECT_EQ(e.punched_frames,
              e.input_bytes - e.dropped_bytes + e.shift_frames + e.blank_frames + e.closing_frames);
    ListerCounts l;
    const std::string listed = list(input, l);
    EXPECT_EQ(l.input_frames, l.dots + 3 * l.words + l.partial_word_frames + l.skipped_frames);
    // Read back, the listing gives as many words and dots as it shows.
    StringSink sink;
    Unlister unlister(sink);
    EXPECT_TRUE(unlister.write(listed) && unlister.close());
    const UnlisterCounts u = unlister.counts();
    EXPECT_EQ(u.input_bytes, listed.size());
    EXPECT_EQ(u.words, l.words);
    EXPECT_EQ(u.dots, l.dots);
    EXPECT_EQ(sink.text.size(), 3 * u.words + u.dots);
  }
}

// A damaged tape, frame by frame: BC 31 gives "A", BA 31 "a", then a line
// feed, "@", a blank frame, 0xB1 (four holes), 0x70 (three, bit 6 among
// them), 0x8A (code 012, no character).
TEST(WholeBuffers, GiveTheCounts) {
  DecoderCounts d;
  EXPECT_EQ(decode(from_hex("BC 31 BA 31 BF 0B 00 B1 70 8A"), d), "Aa\n@");
  EXPECT_EQ(d, (DecoderCounts{.input_frames = 10,
                              .characters = 4,
                              .shift_frames = 2,
                              .carriage_return_frames = 1,
                              .closing_frames = 1,
                              .blank_frames = 1,
                              .bad_parity_frames = 1,
                              .bit6_frames = 1,
                              .no_character_frames = 1}));

  EncoderCounts e;
  EXPECT_EQ(encode("Hi$\n", e), from_hex("BC 38 BA B9 BF 0B"));
  EXPECT_EQ(e, (EncoderCounts{.input_bytes = 4,
                              .dropped_bytes = 1,
                              .punched_frames = 6,
                              .shift_frames = 2,
                              .blank_frames = 0,
                              .closing_frames = 1}));

  // Two words and one frame of a third, a dot and a skipped frame among
  // them: the dot ends the line of the first word's first two frames.
  ListerCounts l;
  EXPECT_EQ(list(from_hex("81 82 00 83 C5 BF BF BF 81"), l, 8, 0), "\n.\n010203  777777  ");
  EXPECT_EQ(l, (ListerCounts{.input_frames = 9,
                             .words = 2,
                             .dots = 1,
                             .skipped_frames = 1,
                             .partial_word_frames = 1}));

  // Read back: the words and dots up to the CR that the 0 after it shows
  // alone, the ten bytes read up to there.
  StringSink tape;
  Unlister unlister(tape);
  EXPECT_FALSE(unlister.write(". 010203\r0 ....."));
  EXPECT_EQ(to_hex(tape.text), "00 81 82 83");
  EXPECT_EQ(unlister.counts(), (UnlisterCounts{.input_bytes = 10, .words = 1, .dots = 1}));
}

TEST(LeaderAndTrailer, AreBlankFramesAroundTheTape) {
  EXPECT_EQ(encode("a", 2, 3), from_hex("00 00 31 0B 00 00 00"));
  EXPECT_EQ(encode("", 1, 0), from_hex("00 0B"));
  EXPECT_EQ(encode("a", 0, 0), encode("a"));
  EncoderCounts e;
  EXPECT_EQ(encode("A", e, 60, 60),
            std::string(60, '\0') + from_hex("BC 31 0B") + std::string(60, '\0'));
  EXPECT_EQ(e.blank_frames, 120U);
  EXPECT_EQ(e.punched_frames, 123U);
  // They read back as nothing, and list as dots.
  EXPECT_EQ(decode(encode("a", 2, 3)), "a@");
  EXPECT_EQ(list(encode("", 2, 3), 8, 0), "......");

  // Streaming, the leader goes out with the first piece, however small.
  StringSink sink;
  Encoder encoder(sink, 2, 1);
  encoder.write("");
  EXPECT_EQ(sink.text, from_hex("00 00"));
  encoder.write("a");
  encoder.close();
  encoder.close();
  EXPECT_EQ(sink.text, from_hex("00 00 31 0B 00"));
  EXPECT_EQ(encoder.counts().punched_frames, 5U);
}

}  // namespace
}  // namespace tapewise
