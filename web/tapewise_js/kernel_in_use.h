// The kernel that tapewise.js's streams and places take when they are made:
// the best this engine runs, until a page chooses another (tw_use_kernel).
#ifndef TAPEWISE_WEB_KERNEL_IN_USE_H
#define TAPEWISE_WEB_KERNEL_IN_USE_H

#include "kernel/kernels.h"

namespace tapewise::web {

const Kernel& kernel();

}  // namespace tapewise::web

#endif  // TAPEWISE_WEB_KERNEL_IN_USE_H
