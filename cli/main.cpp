// tapewise: PDP-1 paper-tape images on standard input, converted to standard
// output.
//
//   tapewise -f [perline [gap]]   ASCII text to a FIO-DEC tape
//   tapewise -a [perline [gap]]   a FIO-DEC tape to ASCII text
//   tapewise [perline [gap]]      a binary tape listed as octal words and dots
#include <unistd.h>

#include "command_line.h"
#include "pump.h"
#include "tapewise/tapewise.h"

int main(int argc, char** argv) {
  using namespace tapewise;
  const Options options = scan_command_line(argc, argv);
  FdSink out(STDOUT_FILENO);
  switch (options.mode()) {
    case Mode::kDecode: {
      Decoder decoder(out);
      return pump(STDIN_FILENO, decoder, out);
    }
    case Mode::kEncode: {
      Encoder encoder(out);
      return pump(STDIN_FILENO, encoder, out);
    }
    case Mode::kListing: {
      Lister lister(out, options.perline, options.gap);
      return pump(STDIN_FILENO, lister, out);
    }
  }
  return 0;
}
