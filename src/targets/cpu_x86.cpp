// The checks of what an x86-64 processor has, read from cpuid and XCR0.
#include "targets/cpu_x86.h"

#if TAPEWISE_HAVE_AVX2 || TAPEWISE_HAVE_AVX512

#include <cpuid.h>

#include <array>
#include <string_view>

namespace tapewise {

namespace {

// The registers a system saves when it switches threads, as XCR0 has a bit
// for each: instructions whose registers it does not save are unusable,
// even where the processor has them.
constexpr unsigned kSseState = 0x02;
constexpr unsigned kAvxState = kSseState | 0x04;  // and the upper halves of ymm0-15
// And the mask registers, the upper halves of zmm0-15, and zmm16-31.
constexpr unsigned kAvx512State = kAvxState | 0x20 | 0x40 | 0x80;

// The cpuid words the features are read from.
enum class Word : unsigned char { kLeaf1Ecx, kLeaf7Ebx, kLeaf7Ecx };

struct Feature {
  std::string_view name;  // as the target attribute names it
  Word word;
  unsigned bit;
  unsigned state;  // the registers the system must save for it
  // What g++ or clang turns on with it, a list as the kernels' are.
  std::string_view implies;
};

constexpr std::array kFeatures = {
    Feature{"sse3", Word::kLeaf1Ecx, 0, 0, ""},
    Feature{"ssse3", Word::kLeaf1Ecx, 9, 0, "sse3"},
    Feature{"sse4.1", Word::kLeaf1Ecx, 19, 0, "ssse3"},
    Feature{"sse4.2", Word::kLeaf1Ecx, 20, 0, "sse4.1,popcnt"},
    Feature{"popcnt", Word::kLeaf1Ecx, 23, 0, ""},
    Feature{"avx", Word::kLeaf1Ecx, 28, kAvxState, "sse4.2"},
    Feature{"fma", Word::kLeaf1Ecx, 12, kAvxState, "avx"},
    Feature{"f16c", Word::kLeaf1Ecx, 29, kAvxState, "avx"},
    Feature{"avx2", Word::kLeaf7Ebx, 5, kAvxState, "avx"},
    Feature{"bmi", Word::kLeaf7Ebx, 3, 0, ""},
    Feature{"bmi2", Word::kLeaf7Ebx, 8, 0, ""},
    Feature{"avx512f", Word::kLeaf7Ebx, 16, kAvx512State, "avx2,fma,f16c"},
    Feature{"avx512bw", Word::kLeaf7Ebx, 30, kAvx512State, "avx512f"},
    Feature{"avx512vbmi", Word::kLeaf7Ecx, 1, kAvx512State, "avx512bw"},
    Feature{"avx512vbmi2", Word::kLeaf7Ecx, 6, kAvx512State, "avx512bw"},
};

// The feature of that name; kFeatures.size() for none.
constexpr std::size_t find(std::string_view name) {
  std::size_t i = 0;
  while (i < kFeatures.size() && kFeatures[i].name != name) ++i;
  return i;
}

// A list of names is taken apart as its first name and the list after it.
constexpr std::string_view first_name(std::string_view list) {
  return list.substr(0, list.find(','));
}
constexpr std::string_view after_first(std::string_view list) {
  const std::size_t comma = list.find(',');
  return comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
}

constexpr bool names(std::string_view list, std::string_view name) {
  for (; !list.empty(); list = after_first(list)) {
    if (first_name(list) == name) return true;
  }
  return false;
}

// Whether the list names only features known here, and with each of them
// whatever it implies.
constexpr bool complete(std::string_view list) {
  for (std::string_view rest = list; !rest.empty(); rest = after_first(rest)) {
    const std::size_t feature = find(first_name(rest));
    if (feature == kFeatures.size()) return false;
    for (std::string_view implied = kFeatures[feature].implies; !implied.empty();
         implied = after_first(implied)) {
      if (!names(list, first_name(implied))) return false;
    }
  }
  return true;
}
static_assert(complete(TAPEWISE_AVX2_FEATURES),
              "the avx2 kernel's features: each known here, with all it implies");
static_assert(complete(TAPEWISE_AVX512_FEATURES),
              "the avx512 kernel's features: each known here, with all it implies");
static_assert(!complete("avx2,avx,sse4.2,sse4.1,ssse3,sse3") && !complete("avx2,avx512"),
              "a list that leaves an implied feature out, or names an unknown one, is caught");

// What the processor reports, read once.
struct Cpu {
  std::array<unsigned, 3> words{};  // indexed by Word
  unsigned saved = 0;               // XCR0, where the system uses XSAVE

  Cpu() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0) return;
    words[static_cast<unsigned>(Word::kLeaf1Ecx)] = ecx;
    constexpr unsigned kOsXsave = 1U << 27;
    if ((ecx & kOsXsave) != 0) {
      unsigned high = 0;
      __asm__("xgetbv" : "=a"(saved), "=d"(high) : "c"(0));
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return;
    words[static_cast<unsigned>(Word::kLeaf7Ebx)] = ebx;
    words[static_cast<unsigned>(Word::kLeaf7Ecx)] = ecx;
  }

  bool has(const Feature& feature) const {
    return (words[static_cast<unsigned>(feature.word)] >> feature.bit & 1U) != 0 &&
           (saved & feature.state) == feature.state;
  }
};

bool runs_here(std::string_view features) {
  static const Cpu cpu;
  for (; !features.empty(); features = after_first(features)) {
    if (!cpu.has(kFeatures[find(first_name(features))])) return false;
  }
  return true;
}

}  // namespace

bool avx2_runs_here() { return runs_here(TAPEWISE_AVX2_FEATURES); }

bool avx512_runs_here() { return runs_here(TAPEWISE_AVX512_FEATURES); }

}  // namespace tapewise

#endif
