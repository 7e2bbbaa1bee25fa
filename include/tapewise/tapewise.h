// tapewise: PDP-1 paper-tape images as a library.
//
// A tape image is a string of bytes, one frame (one row of holes across the
// tape) to a byte. The library does the three jobs of the tapewise program:
//
//   text to tape   ASCII text becomes a FIO-DEC tape: one frame for each
//                  character that has a code, a shift frame before each
//                  change of case, odd parity in every frame, and the
//                  closing frame 0x0B at the end
//   tape to text   a FIO-DEC tape becomes ASCII text: shifts are followed,
//                  the carriage-return frame becomes a line feed, frames with
//                  bad parity are dropped, the closing frame reads as "@"
//   listing        a binary tape becomes lines of six-digit octal 18-bit
//                  words (three frames with bit 7 punched and bit 6 not) and
//                  lines of dots (frames without bit 7)
//
// Each job gives exactly the bytes that the program writes for the same
// input, and there are two ways to run one.
//
// Whole buffers, when the input fits in memory:
//
//   std::string tape = tapewise::encode("Hi!\n");  // BC 38 BA B9 BC 89 BF 0B
//   std::string text = tapewise::decode(tape);     // "Hi!\n@"
//   std::string listing = tapewise::list(std::string("\x81\x82\x83\0\0", 5));
//                                                  // "010203  \n\n.."
//
// Streaming, in constant memory however long the input: construct an
// Encoder, Decoder or Lister on a Sink, feed it the input in pieces of any
// size with write(), and finish with close(). Pieces may be cut anywhere,
// even inside a word of the listing; the output is the same as for the
// input in one piece. Output is buffered, and everything that write() or
// close() made has been handed to the Sink by the time it returns. Both
// return false once the Sink has failed; the converter then drops all
// further output. StringSink collects the bytes in a std::string; write a
// Sink of your own to send them anywhere else.
//
//   tapewise::StringSink sink;
//   tapewise::Lister lister(sink, 4, 0);  // perline 4, gap 0
//   for (std::span<const unsigned char> piece : pieces) lister.write(piece);
//   lister.close();
//   use(sink.text);
//
// The Lister takes perline and gap as the program takes them on its command
// line: a line ends once it holds more than perline words or more than
// 8 * perline dots, and each line end is followed by gap blank lines. A
// perline of 0 or less puts every word and every dot on a line of its own;
// a negative gap counts as 0.
//
// Nothing here is thread-safe by itself, but converters share no state:
// separate converters may run on separate threads.
//
// The headers below sit beside this one once installed. In the source tree
// they live in src/, which the build puts on the include path.
#ifndef TAPEWISE_TAPEWISE_H
#define TAPEWISE_TAPEWISE_H

#include <string>
#include <string_view>

#include "convert/decoder.h"
#include "convert/encoder.h"
#include "listing/lister.h"
#include "output.h"

namespace tapewise {

// The FIO-DEC tape the program punches for the text (tapewise -f), closing
// frame included: encode("") is the single byte 0x0B. Bytes that have no
// code are dropped.
std::string encode(std::string_view text);

// The text the program reads from the tape (tapewise -a). Nothing is added
// at the end; a tape made by encode() comes back as its text, less the
// characters without a code, followed by "@" for the closing frame.
std::string decode(std::string_view tape);

// The listing the program prints for the tape (tapewise perline gap).
// Nothing is added at the end: the separator after the last word stays, and
// a word short of its third frame is not shown.
std::string list(std::string_view tape, int perline = kPerlineDefault, int gap = kGapDefault);

}  // namespace tapewise

#endif  // TAPEWISE_TAPEWISE_H
