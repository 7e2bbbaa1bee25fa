// The whole command line in-process: arguments and standard input both
// drawn from the fuzz data, then the converter the arguments choose, as the
// program would run it, into a Sink with a cap.
//
// The fuzz data ends with the parameters and the arguments' count; the
// arguments come first, and the rest is the input.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"
#include "kernel/kernels.h"

namespace tapewise::fuzz {
namespace {

// Output beyond this is not kept: a gap of two billion ends at the cap.
constexpr std::size_t kCap = std::size_t{1} << 20;

struct Expected {
  Mode mode = Mode::kListing;
  int perline = kPerlineDefault;
  int gap = kGapDefault;
};

// The C library's strtoll, held to the int range, stands in for the
// program's own reading of a number.
int reference_number(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The command line read again, plainly: options while arguments start with
// "-" or "/", then perline and gap.
Expected reference_scan(const std::vector<const char*>& argv) {
  Expected expected;
  bool ascii = false;
  bool fiodec = false;
  std::size_t index = 1;
  for (; index < argv.size() && (argv[index][0] == '-' || argv[index][0] == '/'); ++index) {
    const int letter = std::tolower(static_cast<unsigned char>(argv[index][1]));
    ascii = ascii || letter == 'a';
    fiodec = fiodec || letter == 'f';
  }
  if (ascii) {
    expected.mode = Mode::kDecode;
  } else if (fiodec) {
    expected.mode = Mode::kEncode;
  }
  if (index < argv.size()) expected.perline = reference_number(argv[index++]);
  if (index < argv.size()) expected.gap = reference_number(argv[index]);
  return expected;
}

void check(FuzzedDataProvider& data) {
  const Cuts cuts(data);
  // Mostly a few arguments; now and then thousands.
  std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 8);
  if (count == 8) count = data.ConsumeIntegralInRange<std::size_t>(8, 5000);
  std::vector<std::string> args;
  for (std::size_t i = 0; i < count; ++i) args.push_back(data.ConsumeRandomLengthString(24));
  const std::string input = data.ConsumeRemainingBytesAsString();

  std::vector<const char*> argv = {"tapewise"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const auto argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const Options options = scan_command_line(argc, argv.data());
  argv.pop_back();

  const Expected expected = reference_scan(argv);
  FUZZ_CHECK(options.mode() == expected.mode);
  FUZZ_CHECK(options.perline == expected.perline);
  FUZZ_CHECK(options.gap == expected.gap);

  // The converter the program would make, on the kernel it would pick.
  const std::vector<std::size_t> pieces = cuts.in(input.size());
  const Kernel& kernel = chosen_kernel();
  switch (options.mode()) {
    case Mode::kEncode: {
      const std::string tape = reference_encode(input);
      check_capped(encoding(kernel), input, {}, tape, kCap);
      check_capped(encoding(kernel), input, pieces, tape, kCap);
      break;
    }
    case Mode::kDecode: {
      const std::string text = reference_decode(input);
      check_capped(decoding(kernel), input, {}, text, kCap);
      check_capped(decoding(kernel), input, pieces, text, kCap);
      break;
    }
    case Mode::kListing: {
      const std::string listing = reference_listing(input, options.perline, options.gap, kCap);
      const Listing job = tapewise::listing(kernel, options.perline, options.gap);
      check_capped(job, input, {}, listing, kCap);
      check_capped(job, input, pieces, listing, kCap);
      if (listing.size() <= kCap) check_listing_form(listing, options.perline, options.gap);
      break;
    }
  }
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
