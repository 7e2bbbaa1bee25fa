// tapewise: what tapewise-report says of a tape, as facts: the kind it is
// judged to be, and what it holds, read to its end. The report's text
// lines, its JSON object, tapewise.js's reportTape() and Python's
// report_tape() are all written from these.
//
//   tapewise::TapeReporter reporter;
//   for (const std::string& piece : pieces) reporter.write(piece);
//   reporter.close();
//   std::string json = tapewise::tape_report_json(reporter.report(), "tape.rim");
//   // {"file":"tape.rim","bytes":137,"sha256":"...","kind":"program",...}
//
// The JSON object's fields, their types and when each is there, are those
// of tapewise-report --json, listed in its manual page.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_TAPE_REPORT_H
#define TAPEWISE_TAPE_REPORT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/frame_reader.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// The report's line for a part, as the reader tells of it: "read-in:
// frames 10-126, 19 words, addresses 100-125, jmp 100", "program 2, block
// 3: ...".
TAPEWISE_API std::string describe(const ProgramPart& part);

// How the PDP-1 simulator (simh's pdp1) loads a program tape: "load" reads
// read-in pairs up to their jmp (its RIM format), "load -b" the read-in
// part and the blocks after it (its BLK format); neither runs the tape's
// own loader, which the loaded words are the same for. A tape that is not
// read as a program has none.
enum class LoadCommand : std::uint8_t { kNone, kLoad, kLoadBlocks };
// "load", "load -b"; nullptr for kNone.
TAPEWISE_API const char* load_command(LoadCommand command) noexcept;

struct TapeReportOptions {
  // Read as text or as a program whatever the tape looks like, as
  // --text and --program ask (kText or kProgram), instead of as judged.
  std::optional<TapeKind> read_as;
  unsigned field = 0;  // 0 to 15, as ProgramReader takes it
  // Keep every part and fault in the report. Without, they are only told
  // of as lines, and the report reads any tape in constant memory.
  bool keep_parts_and_faults = true;
  // Hash the tape's bytes and its program's memory.
  bool hashes = true;
};

// The places of a text tape's first frames of one kind of trouble (at most
// TextTapeReader::kFramesKept) and how many more there are.
struct TextTrouble {
  const char* one = "";   // the key of a line that gives one: "bad_parity_frame"
  const char* more = "";  // the key of the line that counts the rest
  std::vector<std::uint64_t> frames;
  std::uint64_t more_frames = 0;
};

// What the report says. The strings hold the values of its lines; the
// rest is there for the kind of tape it was read as (reading).
struct TapeReport {
  std::uint64_t bytes = 0;
  std::string sha256;  // of the bytes, in hex; empty without options.hashes

  // The tape's kind, as judged (or as --text or --program asks), and how
  // it was read: kProgram, kText, or the kind itself for the others.
  TapeKind kind = TapeKind::kEmpty;
  TapeKind reading = TapeKind::kEmpty;
  std::string tape;                   // "a program tape", "read as ..."
  std::optional<std::string> judged;  // when the judgement says more
  // How a program or text tape's numbers are written; empty for the rest.
  std::string numbers;

  // A program tape.
  unsigned field = 0;
  // With options.keep_parts_and_faults; each one's line is describe() of
  // it, made again where it is wanted, as a long damaged tape may have a
  // fault every few words.
  std::vector<ProgramPart> parts;
  std::vector<ProgramFault> faults;
  std::string start;  // "100", "unknown: ...", "none: ..."
  // The start once the tape says it (ProgramReader::known_start()).
  std::optional<std::uint32_t> start_address;
  ProgramCounts program_counts;
  // The first program's own words (not its loader's), hashed as
  // memory_sha256_form() says; how many.
  std::string memory_sha256;
  std::size_t program_words = 0;
  LoadCommand load = LoadCommand::kNone;

  // A text tape.
  std::string leader;  // "frames 0-1", "none", with a title
  std::string text;    // "frames 2-19, closing frame 19"
  TextTapeCounts text_counts;
  std::array<TextTrouble, 4> troubles;

  // Other kinds: how many frames (bytes) the tape has.
  std::uint64_t input_frames = 0;

  // "intact", "damaged", or a text tape's "cut short"; empty for the
  // kinds that are not read.
  std::string result;
  // A program or text tape intact, or blank tape or an empty file: the
  // report's exit status 0, not 1.
  bool good = false;
};

// The form memory_sha256 is taken over: for each address the program
// loads, in increasing order, the address (the field's own, 0 to 07777)
// and its word, three bytes each, the highest first:
//
//   200104 at 100  ->  00 00 40  00 40 44
TAPEWISE_API std::string memory_sha256_form(const ProgramMemory& program);

// Told of each line of the text report as soon as it is known (without
// its newline): the head once the tape's kind is judged, each part and
// fault as the reader finds them, the rest at close().
class TAPEWISE_API TapeReportLines {
 public:
  virtual ~TapeReportLines();
  virtual void line(std::string_view line) = 0;
};

// Reads a tape fed in pieces of any size, cut anywhere, as tapewise-report
// reads it: the kind is judged from the first kJudgedFrames frames with
// holes (held until they are in), and the tape read as that kind to its
// end. report() is whole after close(); a write() after close() adds
// nothing.
class TAPEWISE_API TapeReporter {
 public:
  explicit TapeReporter(TapeReportOptions options = {}, TapeReportLines* lines = nullptr);
  TapeReporter(TapeReporter&& other) noexcept;
  TapeReporter& operator=(TapeReporter&& other) noexcept;
  TapeReporter(const TapeReporter&) = delete;
  TapeReporter& operator=(const TapeReporter&) = delete;
  ~TapeReporter();

  void write(const unsigned char* bytes, std::size_t size);
  void write(std::string_view piece) {
    write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  void close();
  const TapeReport& report() const noexcept;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// A whole tape at once.
TAPEWISE_API TapeReport report_tape(std::string_view tape, const TapeReportOptions& options = {});

// The report as one JSON object on one line, without a newline, with
// "file" first: the name as given. Strings are UTF-8; a byte of the name
// that is not part of valid UTF-8 is written as the code point of its
// value, \u0080 to \u00ff, as Latin-1 reads it.
TAPEWISE_API std::string tape_report_json(const TapeReport& report, std::string_view file);
// The same without "file", for a tape that is no file's.
TAPEWISE_API std::string tape_report_json(const TapeReport& report);
// The same object for the file handed to out in pieces as it is written,
// so that the object of a tape with very many faults is never held whole.
class TAPEWISE_API JsonPieces {
 public:
  virtual ~JsonPieces();
  virtual void put(std::string_view piece) = 0;
};
TAPEWISE_API void tape_report_json(const TapeReport& report, std::string_view file,
                                   JsonPieces& out);
// The object for a file that could not be read: {"file":...,"error":...}.
TAPEWISE_API std::string tape_error_json(std::string_view file, std::string_view error);
// text as a JSON string, quotes and all.
TAPEWISE_API std::string json_string(std::string_view text);

}  // namespace tapewise

#endif  // TAPEWISE_TAPE_REPORT_H
