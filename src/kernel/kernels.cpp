#include "kernel/kernels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "listing/kernels.h"
#include "targets/cpu_x86.h"
#include "targets/targets.h"
#include "text_tape/kernels.h"

namespace tapewise {

namespace {

bool always() { return true; }

struct Entry {
  Kernel kernel;
  bool (*runs_here)();
};

// Best first.
constexpr std::array kKernels = {
#if TAPEWISE_HAVE_AVX512
    // AVX-512 VBMI and VBMI2 for text and tape, the listing's words and a
    // program tape's.
    Entry{{.name = "avx512",
           .encode = encode_avx512,
           .decode = decode_avx512,
           .list = list_avx512,
           .unlist = unlist_fast,
           .program_words = program_words_avx512,
           .over_store = std::max(kAvx512OverStore, kRunLoopOverStore)},
          avx512_runs_here},
#endif
#if TAPEWISE_HAVE_AVX2
    // AVX2 for text and tape, and for the words of the listing and of a
    // program tape.
    Entry{{.name = "avx2",
           .encode = encode_avx2,
           .decode = decode_avx2,
           .list = list_avx2,
           .unlist = unlist_fast,
           .program_words = program_words_avx2,
           .over_store = std::max(kAvx2OverStore, kRunLoopOverStore)},
          avx2_runs_here},
#endif
#if TAPEWISE_HAVE_NEON
    // NEON for text and tape; the portable listing. Always run here:
    // Linux on AArch64 requires Advanced SIMD of every processor, and the
    // compiler uses its registers in ordinary code (floating point, copies)
    // wherever it builds for aarch64, so a program that runs at all has it.
    Entry{{.name = "neon",
           .encode = encode_neon,
           .decode = decode_neon,
           .list = list_portable,
           .unlist = unlist_fast,
           .program_words = program_words_plain,
           .over_store = std::max(kNeonOverStore, kRunLoopOverStore)},
          always},
#endif
#if TAPEWISE_HAVE_WASM_SIMD
    // WebAssembly SIMD for text and tape, and for the words of the
    // listing. Always run here: an engine without SIMD refuses a module
    // built with it before any of its code runs, so code that runs at all
    // has it (tapewise.js checks for it before it loads the module).
    Entry{{.name = "wasm",
           .encode = encode_wasm,
           .decode = decode_wasm,
           .list = list_wasm,
           .unlist = unlist_fast,
           .program_words = program_words_plain,
           .over_store = std::max(kWasmOverStore, kRunLoopOverStore)},
          always},
#endif
    // For any processor: the plain loops for text and tape, the listing a
    // run at a time in plain C++.
    Entry{
        {.name = "portable",
         .encode = encode_plain,
         .decode = decode_plain,
         .list = list_portable,
         .unlist = unlist_fast,
         .program_words = program_words_plain,
         .over_store = std::max({kEncodePlainOverStore, kDecodePlainOverStore, kRunLoopOverStore})},
        always},
    // A byte at a time everywhere: the loops all the others must match.
    Entry{{.name = "plain",
           .encode = encode_plain,
           .decode = decode_plain,
           .list = list_plain,
           .unlist = unlist_plain,
           .program_words = program_words_plain,
           .over_store =
               std::max({kEncodePlainOverStore, kDecodePlainOverStore, kListPlainOverStore})},
          always},
};

static_assert(std::all_of(kKernels.begin(), kKernels.end(),
                          [](const Entry& entry) {
                            return entry.kernel.over_store <= Output::kOverhang;
                          }),
              "every kernel's stores past its output fit the Output's overhang");
static_assert(kKernels.back().kernel.name == "plain");

}  // namespace

std::span<const Kernel* const> supported_kernels() {
  static const std::vector<const Kernel*> supported = [] {
    std::vector<const Kernel*> kernels;
    for (const Entry& entry : kKernels) {
      if (entry.runs_here()) kernels.push_back(&entry.kernel);
    }
    return kernels;
  }();
  return supported;
}

const Kernel& choose_kernel(std::span<const Kernel* const> supported, const char* name) {
  // A name that is unknown here, or that this processor cannot run, is
  // passed over without a word: the program's standard error is kept for
  // read and write errors.
  if (name != nullptr) {
    for (const Kernel* kernel : supported) {
      if (kernel->name == name) return *kernel;
    }
  }
  return *supported.front();
}

const Kernel& chosen_kernel() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, under the static's guard
  static const Kernel& chosen = choose_kernel(supported_kernels(), std::getenv("TAPEWISE_KERNEL"));
  return chosen;
}

const Kernel& kernel_named(std::string_view name) {
  if (name.empty()) return chosen_kernel();
  std::string runs;
  for (const Kernel* kernel : supported_kernels()) {
    if (kernel->name == name) return *kernel;
    runs.append(runs.empty() ? "" : ", ").append(kernel->name);
  }
  throw std::invalid_argument("no kernel \"" + std::string(name) +
                              "\" on this processor, which runs " + runs);
}

}  // namespace tapewise
