// The binary listing, on any frames, with perline and gap drawn from the
// fuzz data, the ends of the int range among them.
//
// The fuzz data ends with the parameters; the rest is the tape.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "kernel/kernels.h"
#include "listing/lister.h"

namespace tapewise::fuzz {
namespace {

// The values where arithmetic on perline and gap could go wrong: the ends
// of the range, and where 8 * perline leaves it.
constexpr std::array<int, 10> kEdges = {INT_MIN,     INT_MIN + 1,     -1,          0,       1,
                                        INT_MAX / 8, INT_MAX / 8 + 1, INT_MAX - 1, INT_MAX, 8};

int draw_number(FuzzedDataProvider& data, int small_from, int small_to) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: return data.PickValueInArray(kEdges);
    case 1: return data.ConsumeIntegral<int>();
    default: return data.ConsumeIntegralInRange(small_from, small_to);
  }
}

// Line feeds one listing may write while its output is kept in memory:
// larger gaps are cut down to fit, and the full gap is only tried against a
// Sink that gives up.
constexpr std::uint64_t kMostFeeds = std::uint64_t{1} << 18;
constexpr std::size_t kMostCap = std::size_t{1} << 17;
constexpr std::size_t kNoLimit = SIZE_MAX / 2;

void check(FuzzedDataProvider& data) {
  const Cuts cuts(data);
  const int perline = draw_number(data, -2, 12);
  const int drawn_gap = draw_number(data, -2, 3);
  const int doublings = data.ConsumeIntegralInRange(0, 3);
  const std::size_t sink_limit = data.ConsumeIntegralInRange<std::size_t>(0, kMostCap);
  std::string tape = data.ConsumeRemainingBytesAsString();
  for (int i = 0; i < doublings; ++i) tape += tape;

  // A negative gap stays as drawn; a large one is cut down for the runs
  // whose output is kept whole.
  const std::uint64_t most_gap = std::max<std::uint64_t>(kMostFeeds / (tape.size() + 1), 1) - 1;
  const int gap =
      drawn_gap < 0 ? drawn_gap : static_cast<int>(std::min<std::uint64_t>(drawn_gap, most_gap));

  // Every kernel's loop, and the library's own plain loop, against the
  // plain listing here, fed whole and in pieces.
  const std::string listing = reference_listing(tape, perline, gap, kNoLimit);
  FUZZ_CHECK(convert(Listing(list_plain, perline, gap), tape) == listing);
  const ListerCounts plain_counts = counts_of(Listing(list_plain, perline, gap), tape, {});
  for (const Kernel* kernel : supported_kernels()) {
    FUZZ_CHECK(convert_at_cuts(tapewise::listing(*kernel, perline, gap), tape, cuts) == listing);
    FUZZ_CHECK(
        same_counts(counts_of(tapewise::listing(*kernel, perline, gap), tape, cuts.in(tape.size())),
                    plain_counts));
  }

  // Well formed, one dot for every frame without bit 7, and one word for
  // every three frames with bit 7 and without bit 6.
  check_listing_form(listing, perline, gap);
  const auto count = [&](auto frame_is) {
    return std::count_if(tape.begin(), tape.end(),
                         [&](char c) { return frame_is(static_cast<unsigned char>(c)); });
  };
  FUZZ_CHECK(std::count(listing.begin(), listing.end(), '.') ==
             count([](unsigned char f) { return (f & 0x80) == 0; }));
  const auto digits =
      std::count_if(listing.begin(), listing.end(), [](char c) { return c >= '0' && c <= '7'; });
  FUZZ_CHECK(digits == 6 * (count([](unsigned char f) { return (f & 0xC0) == 0x80; }) / 3));
  FUZZ_CHECK(plain_counts.dots ==
             static_cast<std::uint64_t>(count([](unsigned char f) { return (f & 0x80) == 0; })));
  FUZZ_CHECK(6 * plain_counts.words == static_cast<std::uint64_t>(digits));

  // The gap as drawn, however large, against a Sink that gives up: the run
  // stops there and says so.
  const std::string capped = reference_listing(tape, perline, drawn_gap, sink_limit);
  for (const Kernel* kernel : supported_kernels()) {
    check_capped(tapewise::listing(*kernel, perline, drawn_gap), tape, cuts.in(tape.size()), capped,
                 sink_limit);
  }
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
