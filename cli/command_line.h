// The command line: tapewise [options] [perline [gap]].
#ifndef TAPEWISE_COMMAND_LINE_H
#define TAPEWISE_COMMAND_LINE_H

#include "tapewise/tapewise.h"

namespace tapewise {

enum class Mode { kListing, kEncode, kDecode };

struct Options {
  bool ascii = false;   // -a: tape to text
  bool fiodec = false;  // -f: text to tape
  int perline = kPerlineDefault;
  int gap = kGapDefault;

  // -a wins over -f, whichever comes first; neither gives the listing.
  Mode mode() const {
    if (ascii) return Mode::kDecode;
    if (fiodec) return Mode::kEncode;
    return Mode::kListing;
  }
};

// A decimal number read the way atoi reads one: leading white space, an
// optional sign, the digits up to the first non-digit, and 0 when there are
// none. Values beyond the int range stop at its nearest end.
int parse_number(const char* text);

// Options come first and start with "-" or "/"; only the letter after that
// counts, in either case, and letters other than a and f are ignored. The
// first argument that starts with neither ends them: it is perline, the one
// after it is gap, and anything later is ignored.
Options scan_command_line(int argc, const char* const* argv);

}  // namespace tapewise

#endif  // TAPEWISE_COMMAND_LINE_H
