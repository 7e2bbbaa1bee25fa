// The table of kernels and the choice among them: the kernels this
// processor runs end with the plain loops, and a name picks a kernel only
// where one of them has it.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "kernel/kernels.h"

namespace tapewise {
namespace {

// The plain loops are a kernel on every processor, the last one.
TEST(Kernels, PlainIsAlwaysSupported) {
  const std::span<const Kernel* const> supported = supported_kernels();
  ASSERT_FALSE(supported.empty());
  EXPECT_EQ(supported.back()->name, "plain");
  EXPECT_EQ(supported.back()->encode, EncodeLoop{encode_plain});
  EXPECT_EQ(supported.back()->decode, DecodeLoop{decode_plain});
  EXPECT_EQ(supported.back()->list, ListLoop{list_plain});
  EXPECT_EQ(supported.back()->unlist, UnlistLoop{unlist_plain});
}

// Kernels of this test's own, best first, so that the choice is seen apart
// from what this processor runs.
const Kernel kAvx512{.name = "avx512"};
const Kernel kAvx2{.name = "avx2"};
const Kernel kPortable{.name = "portable"};
const Kernel kPlain{.name = "plain"};
const std::array<const Kernel*, 4> kAll = {&kAvx512, &kAvx2, &kPortable, &kPlain};
const std::array<const Kernel*, 3> kNoAvx512 = {&kAvx2, &kPortable, &kPlain};
const std::array<const Kernel*, 1> kPlainOnly = {&kPlain};

struct ChoiceCase {
  const char* name;
  std::span<const Kernel* const> supported;
  const char* variable;  // TAPEWISE_KERNEL; nullptr when it is not set
  const Kernel* chosen;
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, PicksTheNamedKernelOrTheBest) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(choose_kernel(c.supported, c.variable).name, c.chosen->name);
  EXPECT_EQ(&choose_kernel(c.supported, c.variable), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Names, ChoiceTest,
                         ::testing::Values(ChoiceCase{"Unset", kAll, nullptr, &kAvx512},
                                           ChoiceCase{"UnsetWithoutAvx512", kNoAvx512, nullptr,
                                                      &kAvx2},
                                           ChoiceCase{"Empty", kAll, "", &kAvx512},
                                           ChoiceCase{"Avx512", kAll, "avx512", &kAvx512},
                                           ChoiceCase{"Avx2", kAll, "avx2", &kAvx2},
                                           ChoiceCase{"Portable", kAll, "portable", &kPortable},
                                           ChoiceCase{"Plain", kAll, "plain", &kPlain},
                                           ChoiceCase{"Unknown", kAll, "sse2", &kAvx512},
                                           // Names are matched whole, and in their case.
                                           ChoiceCase{"InCapitals", kAll, "PLAIN", &kAvx512},
                                           ChoiceCase{"Prefix", kAll, "avx", &kAvx512},
                                           ChoiceCase{"TrailingSpace", kAll, "plain ", &kAvx512},
                                           // Known, but not run by this processor.
                                           ChoiceCase{"Unsupported", kNoAvx512, "avx512", &kAvx2},
                                           ChoiceCase{"OnlyPlain", kPlainOnly, "avx2", &kPlain}),
                         [](const auto& test) { return std::string(test.param.name); });

// On this processor, each kernel it runs is chosen by its name.
TEST(ChoiceHere, EverySupportedNamePicksItsKernel) {
  const std::span<const Kernel* const> supported = supported_kernels();
  for (const Kernel* kernel : supported) {
    EXPECT_EQ(&choose_kernel(supported, std::string(kernel->name).c_str()), kernel) << kernel->name;
  }
  EXPECT_EQ(&choose_kernel(supported, nullptr), supported.front());
}

}  // namespace
}  // namespace tapewise
