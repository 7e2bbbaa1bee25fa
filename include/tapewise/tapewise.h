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
// input, and there are two ways to run one. The library also reads a
// listing back into its tape (unlist and Unlister, below), so that a
// listing can be edited and punched again.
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
// further output. close() may be called again and changes nothing; a
// write() after close() adds nothing and returns false.
//
// StringSink collects the bytes in a std::string; derive from Sink to send
// them anywhere else.
//
//   tapewise::StringSink sink;
//   tapewise::Lister lister(sink, 4, 0);  // perline 4, gap 0
//   for (const std::string& piece : pieces) lister.write(piece);
//   lister.close();
//   use(sink.text);
//
// The Lister takes perline and gap as the program takes them on its command
// line: a line ends once it holds more than perline words or more than
// 8 * perline dots, and each line end is followed by gap blank lines. A
// perline of 0 or less puts every word and every dot on a line of its own;
// a negative gap counts as 0.
//
// The loops that do the work are picked once in a process: the fastest
// that the processor runs, or the ones the environment variable
// TAPEWISE_KERNEL names (see tapewise(1)). Every choice gives the same bytes.
// kernel() names the loops in use, and kernels() the ones this processor
// runs, best first: the names TAPEWISE_KERNEL may give here. A converter
// may be given one of those names as well, and takes that kernel whatever
// the process took; a name this processor does not run throws
// std::invalid_argument, which says the names it does run. An empty name is
// the process's choice.
//
//   tapewise::Decoder plain(sink, "plain");  // the plain loops, for this one
//
// Converters can be moved but not copied; a converter that has been moved
// from may only be destroyed or assigned to, and its write() and close()
// return false. Nothing here is thread-safe by itself, but converters share
// no state: separate converters may run on separate threads.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_TAPEWISE_H
#define TAPEWISE_TAPEWISE_H

// Before C++17 the header stops at once with one error that says what to
// add, rather than with a page of them from the first std::string_view.
// MSVC keeps __cplusplus at 199711L unless asked, and says in _MSVC_LANG.
#if (defined(_MSVC_LANG) && _MSVC_LANG < 201703L) || (!defined(_MSVC_LANG) && __cplusplus < 201703L)
#error "<tapewise/tapewise.h> needs C++17 or later: compile with -std=c++17 (MSVC: /std:c++17)"
#else

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/version.h"

// The library is compiled with its symbols hidden; these are the ones a
// shared build exports, and they are the whole API.
#if defined(__GNUC__)
#define TAPEWISE_API __attribute__((visibility("default")))
#else
#define TAPEWISE_API
#endif

namespace tapewise {

// The program's listing defaults: eight words to a line (nine fit, as the
// line ends after the first word past the limit), one blank line between
// lines.
inline constexpr int kPerlineDefault = 8;
inline constexpr int kGapDefault = 1;

// The library's version, as "major.minor.patch".
TAPEWISE_API const char* version() noexcept;

// Where converted bytes go. put() takes all size bytes or reports failure
// by returning false; after the first failure a converter calls it no more.
// A converter never calls it with size 0: a write() or close() that makes
// no bytes leaves the Sink alone.
class TAPEWISE_API Sink {
 public:
  virtual ~Sink();
  virtual bool put(const unsigned char* bytes, std::size_t size) = 0;
};

// A Sink that keeps everything in a string.
class TAPEWISE_API StringSink final : public Sink {
 public:
  bool put(const unsigned char* bytes, std::size_t size) override;
  std::string text;
};

// What each converter has made of its input so far: counts() may be asked
// at any time, and after close() gives the whole run's. They are the same
// whatever the kernel and however the input was cut, and they add up, as
// each struct says. Once the Sink has failed they stop where the
// conversion stopped.
//
// Every count is named for what it counts, the kind first and the unit
// last: input_bytes, dropped_bytes, shift_frames, bad_parity_frames. Words,
// dots and characters are units of their own.

// Text to tape: every byte read is punched as one frame (after a shift
// frame, where the case changes) or dropped, so
//
//   punched_frames = input_bytes - dropped_bytes + shift_frames
//                    + blank_frames + closing_frames
struct EncoderCounts {
  std::uint64_t input_bytes = 0;
  std::uint64_t dropped_bytes = 0;   // bytes that have no code
  std::uint64_t punched_frames = 0;  // every frame, of every kind below
  std::uint64_t shift_frames = 0;    // 0xBC and 0xBA
  std::uint64_t blank_frames = 0;    // leader and trailer, 0x00 each
  std::uint64_t closing_frames = 0;  // 0x0B: 1 once closed, 0 before
};

// Tape to text: every frame read gives one character, or is a shift frame,
// or is dropped for the first of four reasons that applies (the last four
// counts), so
//
//   input_frames = characters + shift_frames + blank_frames
//                  + bad_parity_frames + bit6_frames + no_character_frames
//
// A damaged tape shows in the four: a clean FIO-DEC tape drops none.
struct DecoderCounts {
  std::uint64_t input_frames = 0;
  std::uint64_t characters = 0;              // characters written, the two below among them
  std::uint64_t shift_frames = 0;            // 0xBA and 0xBC, which write nothing
  std::uint64_t carriage_return_frames = 0;  // 0xBF, each a line feed
  std::uint64_t closing_frames = 0;          // 0x0B, each an "@"
  std::uint64_t blank_frames = 0;            // 0x00, blank tape
  std::uint64_t bad_parity_frames = 0;       // an even number of holes, blank excepted
  std::uint64_t bit6_frames = 0;             // an odd number of holes, bit 6 among them
  std::uint64_t no_character_frames = 0;     // a good frame whose code has no character
};

// The listing: every frame read is a dot, a frame of a word, or skipped, so
//
//   input_frames = dots + 3 * words + partial_word_frames + skipped_frames
struct ListerCounts {
  std::uint64_t input_frames = 0;
  std::uint64_t words = 0;           // words listed, each of three binary frames
  std::uint64_t dots = 0;            // frames without bit 7, each listed as a dot
  std::uint64_t skipped_frames = 0;  // frames with bits 7 and 6 both punched
  // Binary frames of a word not yet whole, 0 to 2; after close(), those of a
  // last word the tape cut short, which the listing does not show.
  std::uint64_t partial_word_frames = 0;
};

// A listing read back: the bytes of the listing, and the words and dots
// among them. Once the listing has gone wrong, input_bytes counts up to
// the byte at which the error was found.
struct UnlisterCounts {
  std::uint64_t input_bytes = 0;
  std::uint64_t words = 0;
  std::uint64_t dots = 0;
};

// Text to tape (tapewise -f): "Hi, you\n" -> BC 38 BA B9 9B 80 98 26 94 BF 0B.
// close() punches the closing frame, once however often it is called.
//
// A tape for a real reader wants blank tape to thread it by and to pull it
// out by: give leader and trailer, and that many blank frames (0x00) are
// punched before the first frame and after the closing frame. They read
// back as nothing with tapewise -a, and as dots in the listing. The program
// punches none.
class TAPEWISE_API Encoder {
 public:
  explicit Encoder(Sink& sink, std::size_t leader = 0, std::size_t trailer = 0);
  // With the kernel of that name (see kernel()); leader and trailer are
  // 64-bit here even where std::size_t is not.
  Encoder(Sink& sink, std::uint64_t leader, std::uint64_t trailer, std::string_view kernel);
  Encoder(Encoder&& other) noexcept;
  Encoder& operator=(Encoder&& other) noexcept;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  EncoderCounts counts() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// Tape to text (tapewise -a): BC 38 BA B9 9B 80 98 26 94 BF 0B -> "Hi, you\n@".
// The end of the tape adds nothing; close() only reports the Sink's state.
class TAPEWISE_API Decoder {
 public:
  explicit Decoder(Sink& sink);
  Decoder(Sink& sink, std::string_view kernel);
  Decoder(Decoder&& other) noexcept;
  Decoder& operator=(Decoder&& other) noexcept;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder();

  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  DecoderCounts counts() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// The listing of a binary tape (tapewise perline gap). With perline 2 and
// gap 0, four words, two blank frames and one more word list as
//
//   "010203  000000  777777\n"
//   "000000  \n"
//   "..\n"
//   "010203  "
//
// Nothing is added at the end of the tape: the separator after the last
// word stays, and a word still short of its third frame is not shown.
class TAPEWISE_API Lister {
 public:
  explicit Lister(Sink& sink, int perline = kPerlineDefault, int gap = kGapDefault);
  Lister(Sink& sink, int perline, int gap, std::string_view kernel);
  Lister(Lister&& other) noexcept;
  Lister& operator=(Lister&& other) noexcept;
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;
  ~Lister();

  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  ListerCounts counts() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// A listing that cannot be read back: where, by line and column (both from
// 1, the column in bytes), and why. what() is "line L, column C: " and the
// reason.
class TAPEWISE_API ListingError : public std::runtime_error {
 public:
  ListingError(std::size_t line, std::size_t column, const std::string& reason);
  ~ListingError() override;

  std::size_t line() const noexcept;
  std::size_t column() const noexcept;
  std::string_view reason() const noexcept;

 private:
  std::size_t line_;
  std::size_t column_;
  std::size_t reason_at_;  // where the reason starts in what()
};

// A listing read back into the tape it shows, as a listing edited by hand
// must be: each word of six octal digits gives its three frames, high
// digits first, each frame 0x80 with two digits in its low six bits; each
// dot gives one blank frame 0x00:
//
//   "010203  777777\n\n.."  ->  81 82 83 BF BF BF 00 00
//
// Spaces, tabs, line feeds and CR LF between them are passed over, however
// many, so a listing with any perline and gap reads the same, and so does
// one re-wrapped by hand. A word is a run of digits between any two other
// bytes ("..010203." is a word between dots).
//
// Anything else is an error, found at the first byte that cannot be read:
// an 8 or a 9; the seventh digit of a run of more than six; the byte that
// ends a run shorter than six digits, or the place just past the end of the
// listing when the listing ends it; a carriage return not followed by a
// line feed; and any other byte (a letter, a NUL). The tape up to the word
// or dot before that place is written, and nothing past it.
//
// write() returns false once the listing has gone wrong, or the Sink has
// failed; from then on every write() and close() returns false and adds
// nothing. close() returns false too when the listing ends inside a word
// or just after a lone carriage return, which it then reports as the error.
class TAPEWISE_API Unlister {
 public:
  explicit Unlister(Sink& sink);
  Unlister(Sink& sink, std::string_view kernel);
  Unlister(Unlister&& other) noexcept;
  Unlister& operator=(Unlister&& other) noexcept;
  Unlister(const Unlister&) = delete;
  Unlister& operator=(const Unlister&) = delete;
  ~Unlister();

  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  // nullptr while the listing reads well; once it has gone wrong, the first
  // place it did, which stays.
  const ListingError* error() const;
  // What has been read so far: up to the byte at which the error was found,
  // when there is one.
  UnlisterCounts counts() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// The FIO-DEC tape the program punches for the text (tapewise -f), closing
// frame included: encode("") is the single byte 0x0B. Bytes that have no
// code are dropped.
TAPEWISE_API std::string encode(std::string_view text);
// The same with leader and trailer (see Encoder), and what became of the
// text in counts.
TAPEWISE_API std::string encode(std::string_view text, std::size_t leader, std::size_t trailer);
TAPEWISE_API std::string encode(std::string_view text, EncoderCounts& counts,
                                std::size_t leader = 0, std::size_t trailer = 0);

// The text the program reads from the tape (tapewise -a). Nothing is added
// at the end; a tape made by encode() comes back as its text, less the
// characters without a code, followed by "@" for the closing frame.
TAPEWISE_API std::string decode(std::string_view tape);
// The same, and what became of each frame in counts: a damage report.
TAPEWISE_API std::string decode(std::string_view tape, DecoderCounts& counts);

// The listing the program prints for the tape (tapewise perline gap).
TAPEWISE_API std::string list(std::string_view tape, int perline = kPerlineDefault,
                              int gap = kGapDefault);
// The same, and what became of each frame in counts.
TAPEWISE_API std::string list(std::string_view tape, ListerCounts& counts,
                              int perline = kPerlineDefault, int gap = kGapDefault);

// The tape that a listing shows (see Unlister). Throws ListingError at the
// first byte that cannot be read: unlist(list(tape)) is the tape for any
// tape of whole words and blank frames.
TAPEWISE_API std::string unlist(std::string_view listing);

// The name of the kernel, the set of loops, that every converter of this
// process uses: "avx512", "avx2", "neon", "wasm", "portable" or "plain".
TAPEWISE_API std::string_view kernel();

// The names of the kernels this processor runs, best first; the last is
// "plain". kernel() is the first of them unless TAPEWISE_KERNEL names
// another.
TAPEWISE_API std::vector<std::string_view> kernels();

}  // namespace tapewise

#endif  // C++17 or later
#endif  // TAPEWISE_TAPEWISE_H
