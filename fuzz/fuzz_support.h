// What the fuzz targets share: a check that stops the run, plain references
// for the three converters, and cutting an input at places drawn from the
// fuzz data. Feeding converters and the capped Sink come from the tests'
// support/feeding.h.
//
// The references are written the slow, obvious way on purpose. The
// converters may take any shortcut they like, on any kernel; the fuzzers
// hold every kernel this processor runs to what these loops give, frame by
// frame.
#ifndef TAPEWISE_FUZZ_FUZZ_SUPPORT_H
#define TAPEWISE_FUZZ_FUZZ_SUPPORT_H

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feeding.h"
#include "kernel/kernels.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "text_tape/tapecode.h"

namespace tapewise::fuzz {

// A broken property is a finding just as a crash is: libFuzzer keeps the
// input that broke it.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  (void)std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the text of the condition is the report
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::tapewise::fuzz::fail(#condition, __FILE__, __LINE__))

using test_support::CappedSink;
using test_support::every_position;
using test_support::same_counts;

// Whether the encoder punches a byte, read off the tables plainly: the line
// feed goes out as the carriage-return frame, and any other byte needs a
// place in one of the tables, where 0 stands for "no character".
inline bool has_code(unsigned char byte) {
  if (byte == '\n') return true;
  if (byte == 0) return false;
  for (unsigned code = 0; code < 64; ++code) {
    if (lower[code] == byte || upper[code] == byte) return true;
  }
  return false;
}

// The tape of a text: encode_step folded over it a byte at a time, then the
// closing frame.
inline std::string reference_encode(std::string_view text) {
  std::string tape;
  Case state = Case::kLower;
  for (const char c : text) {
    const EncodeStep step = encode_step(state, static_cast<unsigned char>(c));
    for (std::size_t i = 0; i < step.count; ++i) tape += static_cast<char>(step.frames[i]);
    state = step.next;
  }
  tape += static_cast<char>(kClosingFrame);
  return tape;
}

// The text of a tape: decode_step folded over it a frame at a time.
inline std::string reference_decode(std::string_view tape) {
  std::string text;
  Case state = Case::kLower;
  for (const char c : tape) {
    const DecodeStep step = decode_step(state, static_cast<unsigned char>(c));
    if (step.character != 0) text += static_cast<char>(step.character);
    state = step.next;
  }
  return text;
}

// The listing of a tape, one frame at a time. It stops a little past limit
// bytes, so that a gap of two billion costs no more than the limit; a
// result longer than limit means the listing is longer still.
inline std::string reference_listing(std::string_view tape, int perline, int gap,
                                     std::size_t limit) {
  std::string out;
  const auto line_end = [&] {
    const std::uint64_t feeds = gap < 0 ? 1 : static_cast<std::uint64_t>(gap) + 1;
    const std::uint64_t room = limit + 1 - std::min(out.size(), limit + 1);
    out.append(static_cast<std::size_t>(std::min(feeds, room)), '\n');
  };
  enum class Line { kEmpty, kDots, kWords } line = Line::kEmpty;
  std::int64_t column = 0;
  unsigned word = 0;
  int frames = 0;
  for (const char c : tape) {
    if (out.size() > limit) break;
    const auto frame = static_cast<unsigned char>(c);
    if ((frame & 0x80) == 0) {
      if (line == Line::kWords) {
        line_end();
        column = 0;
      }
      line = Line::kDots;
      out += '.';
      if (++column > 8 * static_cast<std::int64_t>(perline)) {
        line_end();
        line = Line::kEmpty;
        column = 0;
      }
    } else if ((frame & 0x40) == 0) {
      if (line == Line::kDots) {
        line_end();
        column = 0;
      }
      line = Line::kWords;
      word = word * 64 + (frame & 0x3FU);
      if (++frames < 3) continue;
      std::array<char, 8> digits{};
      (void)std::snprintf(digits.data(), digits.size(), "%06o", word);
      out += digits.data();
      word = 0;
      frames = 0;
      if (++column > perline) {
        line_end();
        line = Line::kEmpty;
        column = 0;
      } else {
        out += "  ";
      }
    }
  }
  return out;
}

// Places to cut an input into pieces, drawn from the fuzz data before the
// input itself is taken, so they are kept as fractions of its length.
class Cuts {
 public:
  explicit Cuts(FuzzedDataProvider& data) {
    const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 16);
    for (std::size_t i = 0; i < count; ++i) marks_.push_back(data.ConsumeIntegral<std::uint16_t>());
  }

  // Sorted positions within an input of the given size; repeats and the
  // ends are allowed, since an empty write must change nothing either.
  std::vector<std::size_t> in(std::size_t size) const {
    std::vector<std::size_t> cuts;
    for (const std::uint16_t mark : marks_) cuts.push_back(mark * (size + 1) / 65536);
    std::sort(cuts.begin(), cuts.end());
    return cuts;
  }

 private:
  std::vector<std::uint16_t> marks_;
};

// What the encoder's and the decoder's targets draw from the fuzz data:
// where to cut the input, where the Sink gives up, and the input itself,
// doubled up to 32 times so that a short one can fill more than the Output
// buffer.
struct Drawn {
  explicit Drawn(FuzzedDataProvider& data)
      : cuts(data),
        doublings(data.ConsumeIntegralInRange(0, 5)),
        cap(data.ConsumeIntegral<std::uint32_t>()),
        input(data.ConsumeRemainingBytesAsString()) {
    for (int i = 0; i < doublings; ++i) input += input;
  }
  Cuts cuts;
  int doublings;
  std::uint32_t cap;
  std::string input;
};

// Feeds the input in pieces ending at the cuts, then closes. True when every
// call succeeded; once one has failed, every later one must fail too.
template <class Converter>
bool feed(Converter& converter, std::string_view input, const std::vector<std::size_t>& cuts) {
  const test_support::Fed fed = test_support::feed(converter, input, cuts);
  FUZZ_CHECK(!fed.recovered);
  return fed.ok;
}

// Runs a fresh converter for the job into memory; a StringSink never fails,
// so neither may the run.
template <class Job>
std::string convert(const Job& job, std::string_view input,
                    const std::vector<std::size_t>& cuts = {}) {
  StringSink sink;
  Converter<Job> converter(sink, job);
  FUZZ_CHECK(feed(converter, input, cuts));
  return sink.text;
}

// Cutting the input at every position costs one Sink call a byte; past this
// size the drawn cuts do the job alone.
inline constexpr std::size_t kMostForEveryCut = 4096;

// The job's output for the input fed whole, checked to be the same when the
// input is cut where the fuzz data says and, while it is short, at every
// position.
template <class Job>
std::string convert_at_cuts(const Job& job, std::string_view input, const Cuts& cuts) {
  std::string whole = convert(job, input);
  FUZZ_CHECK(convert(job, input, cuts.in(input.size())) == whole);
  if (input.size() <= kMostForEveryCut) {
    FUZZ_CHECK(convert(job, input, every_position(input.size())) == whole);
  }
  return whole;
}

// A run into a Sink capped at cap bytes, against the expected output (which
// may be cut off a little past the cap). Output that fits must arrive whole
// and the run succeed; output that does not must make the run fail, what
// did arrive must be the start of it, and the Sink must not be called again.
// No output is ever lost without the run saying so.
template <class Job>
void check_capped(const Job& job, std::string_view input, const std::vector<std::size_t>& cuts,
                  std::string_view expected, std::size_t cap) {
  CappedSink sink(cap);
  Converter<Job> converter(sink, job);
  const bool ok = feed(converter, input, cuts);
  if (expected.size() <= cap) {
    FUZZ_CHECK(ok);
    FUZZ_CHECK(sink.text() == expected);
  } else {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(expected.starts_with(sink.text()));
    FUZZ_CHECK(sink.calls_after_failure() == 0);
  }
}

// What a fresh converter for the job counts of the input cut at the cuts.
template <class Job>
auto counts_of(const Job& job, std::string_view input, const std::vector<std::size_t>& cuts) {
  StringSink sink;
  Converter<Job> converter(sink, job);
  FUZZ_CHECK(feed(converter, input, cuts));
  return converter.job().counts();
}

// Every kernel this processor runs, with the job job_for makes for it, held
// to the expected output: fed whole, cut where the fuzz data says, and into
// a Sink that gives up where it says.
//
// What each converter counts must be the same on every kernel and for every
// cut too.
template <class JobFor>
void check_every_kernel(JobFor job_for, const Drawn& drawn, std::string_view expected) {
  const auto plain_counts = counts_of(job_for(*supported_kernels().back()), drawn.input, {});
  for (const Kernel* kernel : supported_kernels()) {
    const auto job = job_for(*kernel);
    FUZZ_CHECK(convert_at_cuts(job, drawn.input, drawn.cuts) == expected);
    check_capped(job, drawn.input, drawn.cuts.in(drawn.input.size()), expected,
                 drawn.cap % (expected.size() + 2));
    FUZZ_CHECK(same_counts(counts_of(job, drawn.input, {}), plain_counts));
    FUZZ_CHECK(
        same_counts(counts_of(job, drawn.input, drawn.cuts.in(drawn.input.size())), plain_counts));
  }
}

// A line of words: six octal digits each, every word but the last on the
// line followed by two spaces, and the last one too unless the line was
// full. Returns how many words it holds.
inline std::int64_t words_in_line(std::string_view line) {
  std::int64_t words = 0;
  for (;;) {
    FUZZ_CHECK(line.size() >= 6);
    FUZZ_CHECK(line.find_first_not_of("01234567") >= 6);
    ++words;
    line.remove_prefix(6);
    if (line.empty()) return words;
    FUZZ_CHECK(line.starts_with("  "));
    line.remove_prefix(2);
    if (line.empty()) return words;
  }
}

// A listing is made of lines of words, lines of dots, and line ends that
// are each one line feed and gap more; line ends can follow each other,
// since the first frame of a word ends a line of dots before the word is
// shown, and a dot then ends the line of words. No line holds more than
// its limit: perline + 1 words or 8 * perline + 1 dots, or one item when
// perline is 0 or less.
inline void check_listing_form(std::string_view listing, int perline, int gap) {
  const std::size_t feeds = gap < 0 ? 1 : static_cast<std::size_t>(gap) + 1;
  const std::int64_t most_words = perline <= 0 ? 1 : static_cast<std::int64_t>(perline) + 1;
  const std::int64_t most_dots = perline <= 0 ? 1 : 8 * static_cast<std::int64_t>(perline) + 1;
  while (!listing.empty()) {
    const std::size_t run = std::min(listing.find_first_not_of('\n'), listing.size());
    if (run > 0) {
      FUZZ_CHECK(run % feeds == 0);
      listing.remove_prefix(run);
      continue;
    }
    const std::string_view line = listing.substr(0, listing.find('\n'));
    listing.remove_prefix(line.size());
    if (line.starts_with('.')) {
      FUZZ_CHECK(line.find_first_not_of('.') == std::string_view::npos);
      FUZZ_CHECK(static_cast<std::int64_t>(line.size()) <= most_dots);
    } else {
      FUZZ_CHECK(words_in_line(line) <= most_words);
    }
  }
}

}  // namespace tapewise::fuzz

#endif  // TAPEWISE_FUZZ_FUZZ_SUPPORT_H
