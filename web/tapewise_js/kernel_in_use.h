// The kernel that tapewise.js's streams and places take when they are made,
// by its name: the best this engine runs, until a page chooses another
// (tw_use_kernel).
#ifndef TAPEWISE_WEB_KERNEL_IN_USE_H
#define TAPEWISE_WEB_KERNEL_IN_USE_H

#include <string_view>

namespace tapewise::web {

std::string_view kernel_in_use();

}  // namespace tapewise::web

#endif  // TAPEWISE_WEB_KERNEL_IN_USE_H
