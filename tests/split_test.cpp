// However the input is cut into pieces, each converter writes the same
// bytes, counts the same and, reading a listing, stops at the same place as
// when it gets the input whole, on every kernel.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "converter.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::all_bytes;
using test_support::convert;
using test_support::NamedJob;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class Split : public test_support::EveryKernel {};

// Text with both cases and the shared codes, a punched tape, and every
// byte value, so that each converter crosses every state at a cut.
std::vector<std::string> inputs() {
  std::string tape;
  for (int i = 0; i < 40; ++i) tape += i % 7 == 3 ? std::string("\0\0\xC4", 3) : "\x81\x9F\xBE";
  return {"Hello, World\n@a\bA (x) 12 {y}\r\n", tape + "\x81\x82", all_bytes()};
}

// Listings with a word, a dot, a CR LF or an error across every place a
// piece can end: full lines, which the fast loop takes, blocks of dots, a
// stray CR and a word cut short.
std::vector<std::string> listings() {
  const std::string full_line = repeat("010203  ", 8) + "010203\n\n";
  return {
      full_line + "777777\r\n\r\n........\n012345",
      "010203\t\n........ 7777770 .",
      "........\r\n" + full_line + "\r.",
      "000000  000000  00000\n",
  };
}

// Everything a run came to: its output, its counts, and for a listing read
// back, where it went wrong.
template <class Job>
std::string outcome(const Job& job, std::string_view input,
                    const std::vector<std::size_t>& cuts = {}) {
  StringSink sink;
  Converter<Job> converter(sink, job);
  test_support::feed(converter, input, cuts);
  std::string result =
      test_support::to_hex(sink.text) + " " + test_support::counts_text(converter.job().counts());
  if constexpr (std::is_same_v<Job, Unlisting>) {
    if (converter.job().state.error)
      result += std::string(" ") + converter.job().state.error->what();
  }
  return result;
}

template <class Job>
void expect_same_at_every_cut(const Job& job, const std::string& input) {
  const std::string whole = outcome(job, input);
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    ASSERT_EQ(outcome(job, input, {cut}), whole) << "cut at " << cut;
  }
  EXPECT_EQ(outcome(job, input, test_support::every_position(input.size())), whole);
}

TEST_P(Split, SameAtEveryCut) {
  const NamedJob jobs[] = {{"encoder", encoding(kernel())},
                           {"decoder", decoding(kernel())},
                           {"lister 8 1", listing(kernel(), 8, 1)},
                           {"lister 2 0", listing(kernel(), 2, 0)},
                           {"lister 0 3", listing(kernel(), 0, 3)}};
  for (const NamedJob& job : jobs) {
    for (const std::string& input : inputs()) {
      SCOPED_TRACE(std::string(job.name) + " on " + test_support::printable(input));
      std::visit([&input](const auto& how) { expect_same_at_every_cut(how, input); }, job.job);
    }
  }
  for (const std::string& listing : listings()) {
    SCOPED_TRACE("unlister on " + test_support::printable(listing));
    expect_same_at_every_cut(unlisting(kernel()), listing);
  }
}

// Outputs larger than the converters' buffer, fed whole and in uneven
// pieces, so that the buffer fills in the middle of a piece.
TEST_P(Split, OutputLargerThanBuffer) {
  std::string text;
  for (int i = 0; text.size() < 3 * Output::kBufferSize; ++i) text += "Ab1 @\b\n"[i % 7];
  std::vector<std::size_t> uneven;
  for (std::size_t cut = 4099; cut < text.size(); cut += 4099 + cut % 13) uneven.push_back(cut);

  const std::string tape = convert(encoding(kernel()), text);
  EXPECT_EQ(convert(encoding(kernel()), text, uneven), tape);
  const std::string decoded = convert(decoding(kernel()), tape);
  EXPECT_EQ(decoded, text + "@");
  EXPECT_EQ(convert(decoding(kernel()), tape, uneven), decoded);
  const std::string listed = convert(listing(kernel()), text);
  EXPECT_EQ(convert(listing(kernel()), text, uneven), listed);
  // The tape's listing, read back: its words and blank frames.
  const std::string tape_listed = convert(listing(kernel()), tape);
  const std::string unlisted = convert(unlisting(kernel()), tape_listed);
  ASSERT_GT(unlisted.size(), 2 * Output::kBufferSize);
  EXPECT_EQ(convert(unlisting(kernel()), tape_listed, uneven), unlisted);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Split, ::testing::ValuesIn(test_support::kernels()),
                         test_support::KernelName());

}  // namespace
}  // namespace tapewise
