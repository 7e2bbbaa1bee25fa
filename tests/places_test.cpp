// Where each input byte ends in a job's output: on small inputs written
// out, and on random inputs cut anywhere, read and skipped by turns and
// copied along the way, where the converter fed the same bytes has put
// them, on every kernel.
#include "tapewise/places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;

std::vector<std::uint64_t> read(Places& places, std::string_view input) {
  std::vector<std::uint64_t> ends(input.size());
  places.read(reinterpret_cast<const unsigned char*>(input.data()), input.size(), ends.data());
  return ends;
}
void skip(Places& places, std::string_view input) {
  places.skip(reinterpret_cast<const unsigned char*>(input.data()), input.size());
}
using Ends = std::vector<std::uint64_t>;

// "Hi!\n" is BC 38 | BA B9 | BC 89 | BF, and the closing frame after it.
TEST(Places, OfEncodingAreEachCharactersFrames) {
  Places places = Places::encode();
  EXPECT_EQ(places.offset(), 0U);
  EXPECT_EQ(read(places, "Hi!\n"), (Ends{2, 4, 6, 7}));
  EXPECT_EQ(places.offset(), 7U);
  // A byte without a code gives nothing; the case goes on.
  EXPECT_EQ(read(places, "$i"), (Ends{7, 9}));

  // The leader comes before the first byte; the trailer after the last.
  Places with_blank = Places::encode(3, 5);
  EXPECT_EQ(with_blank.offset(), 3U);
  EXPECT_EQ(read(with_blank, "Hi"), (Ends{5, 7}));
  // As doubles, for JavaScript, the same.
  std::vector<double> as_doubles(2);
  with_blank.read(reinterpret_cast<const unsigned char*>("!\n"), 2, as_doubles.data());
  EXPECT_EQ(as_doubles, (std::vector<double>{9, 10}));
}

// BC 31 BA 31 BF 0B 00 B1: "A", "a", a line feed, "@", and two dropped.
TEST(Places, OfDecodingAreEachFramesCharacter) {
  Places places = Places::decode();
  EXPECT_EQ(read(places, from_hex("BC 31 BA 31 BF 0B 00 B1")), (Ends{0, 1, 1, 2, 3, 4, 4, 4}));
}

// A word is listed once its third frame is read; a dot after words begins
// its line: 81 82 83 00 00 lists as "010203  \n\n..".
TEST(Places, OfListingAreWhereEachWordAndDotIsListed) {
  Places places = Places::list();
  EXPECT_EQ(read(places, from_hex("81 82 83 00 00")), (Ends{0, 0, 8, 11, 12}));
  EXPECT_EQ(places.offset(), 12U);
}

// Dots give a frame each; at the x the listing goes wrong, and from there
// nothing is added.
TEST(Places, OfUnlistingStopAtTheError) {
  Places places = Places::unlist();
  EXPECT_EQ(places.error(), nullptr);
  EXPECT_EQ(read(places, "..x."), (Ends{1, 2, 2, 2}));
  ASSERT_NE(places.error(), nullptr);
  EXPECT_EQ(places.error()->line(), 1U);
  EXPECT_EQ(places.error()->column(), 3U);
  EXPECT_EQ(Places::decode().error(), nullptr);
}

// A copy goes on from where the places were, apart from them.
TEST(Places, CopiesCarryOnAlone) {
  Places places = Places::encode();
  read(places, "H");
  Places copy = places;
  read(places, "ii");
  EXPECT_EQ(read(copy, "i"), (Ends{4}));
  copy = places;
  EXPECT_EQ(read(copy, "a"), (Ends{6}));
}

// The sizes a converter's output has reached after each byte fed alone.
template <class Converter, class... Args>
Ends converted(std::string_view input, Args... args) {
  StringSink sink;
  Converter converter(sink, args...);
  Ends ends;
  for (const char byte : input) {
    converter.write(std::string_view(&byte, 1));
    ends.push_back(sink.text.size());
  }
  return ends;
}

struct Job {
  const char* name;
  std::function<Places(std::string_view kernel)> places;
  std::function<Ends(std::string_view input)> converted;
  std::function<std::string(std::mt19937&)> input;
  friend void PrintTo(const Job& job, std::ostream* os) { *os << job.name; }
};

std::string random_text(std::mt19937& random) {
  const std::string alphabet = "aZ@\b \t\n\r$1!:(\"\x80\xFF";
  std::string text(random() % 3000, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}
std::string random_tape(std::mt19937& random) {
  std::string tape = test_support::random_binary_tape(random, random() % 3000);
  for (std::size_t i = random() % 4; i > 0 && !tape.empty(); --i) {
    tape[random() % tape.size()] = static_cast<char>(random());
  }
  return tape;
}
// Listings, some with a mistake in them.
std::string random_listing(std::mt19937& random) {
  std::string listing = list(test_support::random_binary_tape(random, random() % 2000),
                             static_cast<int>(random() % 10), static_cast<int>(random() % 3));
  if (random() % 3 == 0 && !listing.empty()) listing.insert(random() % listing.size(), "x");
  return listing;
}

const Job kJobs[] = {
    {"Encode", [](std::string_view k) { return Places::encode(0, 0, k); },
     [](std::string_view in) { return converted<Encoder>(in); }, random_text},
    {"EncodeWithLeader", [](std::string_view k) { return Places::encode(70, 3, k); },
     [](std::string_view in) { return converted<Encoder>(in, 70, 3); }, random_text},
    {"Decode", [](std::string_view k) { return Places::decode(k); },
     [](std::string_view in) { return converted<Decoder>(in); }, random_tape},
    {"List", [](std::string_view k) { return Places::list(kPerlineDefault, kGapDefault, k); },
     [](std::string_view in) { return converted<Lister>(in); }, random_tape},
    {"ListShortLines", [](std::string_view k) { return Places::list(2, 3, k); },
     [](std::string_view in) { return converted<Lister>(in, 2, 3); }, random_tape},
    {"Unlist", [](std::string_view k) { return Places::unlist(k); },
     [](std::string_view in) { return converted<Unlister>(in); }, random_listing},
};

class PlacesAlong : public test_support::KernelTest<Job> {};

// Read and skipped by turns, copied at each cut, the places are the
// converter's however the input is cut, and a copy goes on as the places
// would have.
TEST_P(PlacesAlong, TheConvertersOutput) {
  std::mt19937 random(36);
  const Job& job = test_case();
  for (int round = 0; round < 30; ++round) {
    const std::string input = job.input(random);
    const Ends expected = job.converted(input);
    std::vector<std::size_t> cuts;
    for (std::size_t i = random() % 8; i > 0; --i) cuts.push_back(random() % (input.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(input.size());
    Places places = job.places(kernel().name);
    std::size_t start = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::string_view piece = std::string_view(input).substr(start, cuts[i] - start);
      Places copy = places;
      if ((i + round) % 2 == 0) {
        skip(places, piece);
      } else {
        EXPECT_EQ(read(places, piece),
                  Ends(expected.begin() + static_cast<std::ptrdiff_t>(start),
                       expected.begin() + static_cast<std::ptrdiff_t>(cuts[i])))
            << job.name << ": piece at " << start;
      }
      if (cuts[i] > 0) {
        ASSERT_EQ(places.offset(), expected[cuts[i] - 1]) << job.name << ": at " << cuts[i];
      }
      // The copy, read where the places were skipped or read.
      if (!piece.empty()) {
        EXPECT_EQ(read(copy, piece).back(), expected[cuts[i] - 1]) << job.name;
      }
      start = cuts[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, PlacesAlong,
                         test_support::on_every_kernel(::testing::ValuesIn(kJobs)),
                         test_support::CaseOnKernelName());

}  // namespace
}  // namespace tapewise
