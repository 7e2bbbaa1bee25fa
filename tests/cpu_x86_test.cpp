// The checks of what an x86-64 processor has read cpuid and XCR0 for
// themselves; the compiler's runtime reads them too, for
// __builtin_cpu_supports. Both must agree on every kernel, here and on the
// processors that scripts/qemu-check.sh runs the suite on.
#include "targets/cpu_x86.h"

#include <gtest/gtest.h>

namespace tapewise {
namespace {

#if TAPEWISE_HAVE_AVX2

TEST(CpuX86, ChecksAgreeWithTheCompilersOwn) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx") &&
                    __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("sse4.1") &&
                    __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse3") &&
                    __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512vbmi2") &&
                      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi2");
  EXPECT_EQ(avx2_runs_here(), avx2);
  EXPECT_EQ(avx512_runs_here(), avx512);
}

#endif

}  // namespace
}  // namespace tapewise
