// A shared object with the installed library linked in, as a plugin would
// have it; .ci/run links the static library into it, which therefore has
// to be position-independent, and runs a program that calls it.
#include <tapewise/tapewise.h>

extern "C" int tapewise_shim_round_trip() {
  return tapewise::decode(tapewise::encode("Hi!\n")) == "Hi!\n@" ? 0 : 1;
}
