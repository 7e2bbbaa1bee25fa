// The listing of the portable kernel, and of every kernel without words of
// its own: the run loop in plain C++, for any processor.
#ifndef TAPEWISE_LISTING_PORTABLE_H
#define TAPEWISE_LISTING_PORTABLE_H

#include <span>

#include "listing/lister.h"
#include "output.h"

namespace tapewise {

// What list_plain writes, a run of dots or of binary frames at a time, on
// blocks of 64 frames, binary words one at a time; it stores past its end
// as kRunLoopOverStore says.
void list_portable(ListState& state, std::span<const unsigned char> tape, Output& out);

}  // namespace tapewise

#endif  // TAPEWISE_LISTING_PORTABLE_H
