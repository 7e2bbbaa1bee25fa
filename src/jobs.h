// The four jobs as a kernel does them: the one place where a job's state is
// made from a kernel's loops. The public classes and places take the
// kernel the process chose or the one named for them (kernel_named), and
// the tests each kernel in turn.
//
//   Converter<Listing> lister(sink, listing(chosen_kernel(), 4, 0));
#ifndef TAPEWISE_JOBS_H
#define TAPEWISE_JOBS_H

#include <cstdint>

#include "kernel/kernels.h"
#include "listing/lister.h"
#include "tapewise/tapewise.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "unlisting/unlister.h"

namespace tapewise {

inline Encoding encoding(const Kernel& kernel, std::uint64_t leader = 0,
                         std::uint64_t trailer = 0) {
  return Encoding(kernel.encode, leader, trailer);
}
inline Decoding decoding(const Kernel& kernel) { return Decoding(kernel.decode); }
inline Listing listing(const Kernel& kernel, int perline = kPerlineDefault, int gap = kGapDefault) {
  return Listing(kernel.list, perline, gap);
}
inline Unlisting unlisting(const Kernel& kernel) { return Unlisting(kernel.unlist); }

}  // namespace tapewise

#endif  // TAPEWISE_JOBS_H
