// A listing read back, on any bytes at all, and the round trips through the
// listing on any tape.
//
// The fuzz data ends with the parameters (where to cut, where the Sink gives
// up, perline and gap); the rest is read both as a listing and as a tape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "jobs.h"
#include "kernel/kernels.h"
#include "tapewise/tapewise.h"
#include "unlisting/unlister.h"

namespace tapewise::fuzz {
namespace {

// Where a reading went: the frames, and the place of the error (line 0 for
// none).
struct Read {
  std::string tape;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const Read&) const = default;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a run of digits cannot be read: an 8 or 9 among its first seven,
// its seventh digit, or the byte that ends it when it is shorter than six;
// npos for a word.
std::size_t run_error(std::string_view listing, std::size_t start, std::size_t end) {
  for (std::size_t k = start; k < end && k < start + 7; ++k) {
    if (listing[k] > '7') return k;
  }
  if (end - start > 6) return start + 6;
  if (end - start < 6) return end;
  return std::string_view::npos;
}

void put_word(std::string& tape, std::string_view digits) {
  unsigned word = 0;
  for (const char digit : digits) word = word * 8 + static_cast<unsigned>(digit - '0');
  tape += static_cast<char>(0x80 | (word >> 12));
  tape += static_cast<char>(0x80 | ((word >> 6) & 0x3F));
  tape += static_cast<char>(0x80 | (word & 0x3F));
}

// The reading the slow, obvious way: a whole run of digits at a time, then
// the byte after it.
Read reference_unlist(std::string_view listing) {
  Read read;
  std::size_t line = 1;
  std::size_t line_start = 0;
  const auto fail = [&](std::size_t at) {
    read.line = line;
    read.column = at - line_start + 1;
    return read;
  };
  std::size_t i = 0;
  while (i < listing.size()) {
    const char c = listing[i];
    if (is_digit(c)) {
      std::size_t end = i;
      while (end < listing.size() && is_digit(listing[end])) ++end;
      if (const std::size_t bad = run_error(listing, i, end); bad != std::string_view::npos) {
        return fail(bad);
      }
      put_word(read.tape, listing.substr(i, end - i));
      i = end;
      continue;
    }
    const bool crlf = c == '\r' && listing.substr(i, 2) == "\r\n";
    if (c == '.') {
      read.tape += '\0';
    } else if (c == '\n' || crlf) {
      i += crlf ? 1 : 0;
      ++line;
      line_start = i + 1;
    } else if (c != ' ' && c != '\t') {
      return fail(i);
    }
    ++i;
  }
  return read;
}

Read read_back(const Unlisting& job, std::string_view listing,
               const std::vector<std::size_t>& cuts) {
  StringSink sink;
  Converter converter(sink, job);
  FUZZ_CHECK(feed(converter, listing, cuts));
  Read read{.tape = sink.text};
  if (const auto& error = converter.job().state.error) {
    read.line = error->line();
    read.column = error->column();
  }
  return read;
}

void check(FuzzedDataProvider& data) {
  const Cuts cuts(data);
  const auto cap = data.ConsumeIntegral<std::uint16_t>();
  const int perline = data.ConsumeIntegralInRange(-2, 12);
  const int gap = data.ConsumeIntegralInRange(-2, 3);
  const std::string input = data.ConsumeRemainingBytesAsString();

  // As a listing: every kernel's loop, whole and cut, and the whole-buffer
  // function, stop where the reference does, with the same frames before,
  // and count as the plain loop does.
  const Read expected = reference_unlist(input);
  const std::vector<std::size_t> at = cuts.in(input.size());
  const UnlisterCounts plain_counts = counts_of(Unlisting(unlist_plain), input, {});
  for (const Kernel* kernel : supported_kernels()) {
    FUZZ_CHECK(read_back(unlisting(*kernel), input, {}) == expected);
    FUZZ_CHECK(read_back(unlisting(*kernel), input, at) == expected);
    FUZZ_CHECK(same_counts(counts_of(unlisting(*kernel), input, at), plain_counts));
    check_capped(unlisting(*kernel), input, at, expected.tape, cap % (expected.tape.size() + 2));
  }
  try {
    FUZZ_CHECK(unlist(input) == expected.tape && expected.line == 0);
  } catch (const ListingError& error) {
    FUZZ_CHECK(error.line() == expected.line && error.column() == expected.column);
  }

  // As a tape: its listing reads back as a tape of whole words and blank
  // frames that lists with the same words and dots; such a tape comes back
  // from its own listing as it was.
  const std::string listed = list(input, perline, gap);
  const std::string back = unlist(listed);
  FUZZ_CHECK(test_support::listed_items(list(back, perline, gap)) ==
             test_support::listed_items(listed));
  FUZZ_CHECK(unlist(list(back, perline, gap)) == back);
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
