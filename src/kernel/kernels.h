// The loops that do the converters' work, one set for each instruction set
// they are written for. Every converter takes its loops from the kernel
// picked when it is made; the plain loops are the ones every other kernel
// must match byte for byte.
//
//   TAPEWISE_KERNEL=plain tapewise -a < tape > text   # the plain loops only
#ifndef TAPEWISE_KERNEL_KERNELS_H
#define TAPEWISE_KERNEL_KERNELS_H

#include <cstddef>
#include <span>
#include <string_view>

#include "listing/lister.h"
#include "program/kernels.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "unlisting/unlister.h"

namespace tapewise {

struct Kernel {
  std::string_view name;
  EncodeLoop encode;
  DecodeLoop decode;
  ListLoop list;
  UnlistLoop unlist;
  ProgramWordsLoop program_words;
  // The most bytes any of its loops stores past the end of what it wrote.
  std::size_t over_store;
};

// The kernels this processor runs, best first; the last is "plain".
std::span<const Kernel* const> supported_kernels();

// The kernel of the given name among those supported (best first), or the
// best one when name is null, or names none of them.
const Kernel& choose_kernel(std::span<const Kernel* const> supported, const char* name);

// choose_kernel for this processor and the environment variable
// TAPEWISE_KERNEL. Picked once, when first asked for.
const Kernel& chosen_kernel();

// The kernel a converter was asked for by name: the process's choice for
// an empty name, else the one of this processor's kernels with that name.
// A name it does not run throws std::invalid_argument, which names those
// it does: a caller who asked for a kernel wants to know it is not in use.
const Kernel& kernel_named(std::string_view name);

}  // namespace tapewise

#endif  // TAPEWISE_KERNEL_KERNELS_H
