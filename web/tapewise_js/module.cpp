// What tapewise.js asks of the module as a whole, beside its streams and
// frame readers.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include "tapewise/tapewise.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tw_version() { return tapewise::version(); }

// The bytes the module has allocated and not freed, for checking that
// calls give back what they take.
EMSCRIPTEN_KEEPALIVE double tw_bytes_in_use() { return static_cast<double>(mallinfo().uordblks); }

}  // extern "C"
