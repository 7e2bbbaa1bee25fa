// A kernel chosen by name for one converter: each name this processor runs
// picks its kernel, the same output comes of every one, and any other name
// is refused in words that say which kernels there are.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernels.h"
#include "tapewise/places.h"
#include "tapewise/tapewise.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;

std::string repeated(std::string_view piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

TEST(KernelByName, EachNamePicksItsKernel) {
  for (const Kernel* each : supported_kernels()) {
    EXPECT_EQ(&kernel_named(each->name), each) << each->name;
  }
  EXPECT_EQ(&kernel_named(""), &chosen_kernel());
}

// Long enough that every kernel's own loops take most of it.
class KernelByNameEveryKernel : public test_support::EveryKernel {};

TEST_P(KernelByNameEveryKernel, ConvertsAsEveryOther) {
  const std::string name(kernel().name);
  StringSink tape;
  Encoder encoder(tape, 2, 1, name);
  encoder.write(repeated("Hi, you\n", 300));
  encoder.close();
  EXPECT_EQ(tape.text, from_hex("00 00") +
                           repeated(from_hex("BC 38 BA B9 9B 80 98 26 94 BF"), 300) +
                           from_hex("0B 00"));

  StringSink text;
  Decoder decoder(text, name);
  decoder.write(repeated(from_hex("BC 31 BA 31 BF 0B 00 B1 70 8A"), 300));
  decoder.close();
  EXPECT_EQ(text.text, repeated("Aa\n@", 300));
  EXPECT_EQ(decoder.counts().bad_parity_frames, 300U);

  StringSink listing;
  Lister lister(listing, 2, 0, name);
  lister.write(repeated(from_hex("81 82 83"), 900));
  lister.close();
  EXPECT_EQ(listing.text, repeated("010203  010203  010203\n", 300));

  StringSink unlisted;
  Unlister unlister(unlisted, name);
  unlister.write(repeated("010203  777777\n\n..", 300));
  EXPECT_TRUE(unlister.close());
  EXPECT_EQ(unlisted.text, repeated(from_hex("81 82 83 BF BF BF 00 00"), 300));
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelByNameEveryKernel,
                         ::testing::ValuesIn(test_support::kernels()), test_support::KernelName());

// Names are matched whole and in their case; a kernel this processor does
// not run is refused like one that does not exist.
TEST(KernelByName, RefusesANameThisProcessorDoesNotRun) {
  std::string runs;
  for (const std::string_view name : kernels())
    runs += (runs.empty() ? "" : ", ") + std::string(name);
  std::vector<std::string> refused = {"sse2", "PLAIN", "avx", "plain "};
  for (const char* known : {"avx512", "avx2", "neon", "wasm", "portable"}) {
    bool here = false;
    for (const std::string_view name : kernels()) here = here || name == known;
    if (!here) refused.emplace_back(known);
  }
  for (const std::string& name : refused) {
    try {
      kernel_named(name);
      ADD_FAILURE() << name << " was taken";
    } catch (const std::invalid_argument& error) {
      std::string expected = "no kernel \"" + name;
      expected += "\" on this processor, which runs ";
      expected += runs;
      EXPECT_EQ(std::string(error.what()), expected);
    }
    StringSink sink;
    EXPECT_THROW(Encoder(sink, 0, 0, name), std::invalid_argument) << name;
    EXPECT_THROW(Decoder(sink, name), std::invalid_argument) << name;
    EXPECT_THROW(Lister(sink, 8, 1, name), std::invalid_argument) << name;
    EXPECT_THROW(Unlister(sink, name), std::invalid_argument) << name;
    EXPECT_THROW(Places::encode(0, 0, name), std::invalid_argument) << name;
    EXPECT_THROW(Places::decode(name), std::invalid_argument) << name;
    EXPECT_THROW(Places::list(8, 1, name), std::invalid_argument) << name;
    EXPECT_THROW(Places::unlist(name), std::invalid_argument) << name;
    EXPECT_TRUE(sink.text.empty());
  }
}

}  // namespace
}  // namespace tapewise
