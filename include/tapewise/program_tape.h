// tapewise: what a PDP-1 program tape loads, each word as an instruction,
// and program tapes punched from memory.
//
// A program tape holds 18-bit words, each read as the reader reads binary:
// three frames with bit 7 (0x80) punched, six bits each (bits 0-5), the
// first frame highest; frames without bit 7 are passed over. A frame with
// bits 7 and 6 both punched is a frame of a word here, as the reader takes
// it, where the listing passes it over.
//
//   B0 81 80   ->   60 01 00   ->   600100, "jmp 100" (F0 C1 C0 too)
//
// The tape has two parts, the second optional:
//
//   read-in   pairs of a "dio Y" word (word & 0760000 == 0320000, or the
//             0240000 of "dac", which one old assembler wrote) and the word
//             stored at Y, ended by "jmp Y" (word & 0760000 == 0600000),
//             which starts what was read in: usually the loader that reads
//             the blocks.
//   blocks    "dio A", "dio B" (B > A), the B - A words for A ... B - 1, and
//             the 18-bit one's-complement sum (end-around carry) of both dio
//             words and every data word; "jmp Y" after the last block starts
//             the program at Y.
//
// Addresses are 12 bits, a field of 4096 words; a tape loaded into another
// field has the field's first address added to every address and the start.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_PROGRAM_TAPE_H
#define TAPEWISE_PROGRAM_TAPE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/tapewise.h"

namespace tapewise {

inline constexpr std::uint32_t kWordMask = 0777777;
inline constexpr std::uint32_t kAddressMask = 07777;
inline constexpr std::size_t kFieldWords = 4096;
// Memory holds at most 16 fields: addresses 0 to 0177777.
inline constexpr unsigned kFields = 16;

// The word as the PDP-1 simulator (simh's pdp1) shows it with "examine -m"
// at an address in field 0: "LAC 100", "DAC I 1234", "LAW I 17", "RAL 3"
// (the count is the number of ones in bits 9-17), "SZA SPI I",
// "CLA CLI STF1", an IOT such as "TYO" or "RPA I", or the word in six octal
// digits where it shows no instruction. At an address in another field the
// simulator adds the field's first address to a memory reference's address.
// Bits above the word's 18 are ignored.
TAPEWISE_API std::string instruction(std::uint32_t word);
// The same for the word at that address (0 to 0177777), as the simulator
// shows it there: "LAC 30100" for 200100 at 30100.
TAPEWISE_API std::string instruction(std::uint32_t word, std::uint32_t address);

// The words one field holds after a load: which of its addresses were
// loaded, and with what.
class TAPEWISE_API ProgramMemory {
 public:
  // Throws std::invalid_argument for a field of 16 (kFields) or more; so do
  // ProgramReader and read_program, which take the field to load into.
  explicit ProgramMemory(unsigned field = 0);

  unsigned field() const noexcept { return field_; }
  // The field's first address: 010000 * field.
  std::uint32_t base() const noexcept { return static_cast<std::uint32_t>(field_) << 12; }

  // Addresses here are the field's own, 0 to 07777; bits above are ignored.
  bool loaded(std::uint32_t address) const noexcept {
    address &= kAddressMask;
    return ((loaded_[address / 64] >> (address % 64)) & 1) != 0;
  }
  std::uint32_t word(std::uint32_t address) const noexcept {
    return words_[address & kAddressMask];
  }
  void load(std::uint32_t address, std::uint32_t word) noexcept {
    address &= kAddressMask;
    loaded_[address / 64] |= std::uint64_t{1} << (address % 64);
    words_[address] = word & kWordMask;
  }
  // How many addresses are loaded.
  std::size_t size() const noexcept;

 private:
  friend class ProgramReading;  // the reader, which loads a block's words at once
  unsigned field_;
  std::array<std::uint32_t, kFieldWords> words_{};
  std::array<std::uint64_t, kFieldWords / 64> loaded_{};
};

// Memory a line for each address loaded, in ascending order, as the
// simulator's "examine" shows it ("100:\t220120\n"), or with each word as
// an instruction, as "examine -m" does ("100:\tLIO 120\n"): what
// tapewise-report --memory and --disassemble print. Addresses have the
// field added; nothing loaded is no line.
enum class MemoryLines : std::uint8_t { kWords, kInstructions };
TAPEWISE_API std::string memory_lines(const ProgramMemory& memory, MemoryLines shown);

enum class PartKind : std::uint8_t { kReadIn, kBlock };

// One part of a program tape: the read-in part, or a block. Addresses have
// the field added. Frames count from 0, and a part spans
// [first_frame, end_frame): from its first word's first frame to just past
// its last word's last frame.
struct ProgramPart {
  PartKind kind = PartKind::kReadIn;
  std::size_t number = 0;  // 0 for the read-in part, blocks from 1
  // Which program on the tape, from 0: after the first's jmp a tape may go
  // on with another tape's read-in part, or another program's blocks,
  // numbered from 1 again.
  std::size_t program = 0;
  std::uint64_t first_frame = 0;
  std::uint64_t end_frame = 0;
  std::uint32_t words = 0;  // words loaded
  // The lowest and highest address loaded (a block loads A to B - 1); both
  // 0 when words is 0.
  std::uint32_t first_address = 0;
  std::uint32_t last_address = 0;
  // A block's checksum, as punched and as computed from its words; where
  // its checksum word begins on the tape.
  std::uint32_t checksum_punched = 0;
  std::uint32_t checksum_computed = 0;
  std::uint64_t checksum_frame = 0;
  // Whether the part was read to its end: the read-in part's jmp, a
  // block's checksum. A tape cut short leaves its last part incomplete.
  bool complete = false;
  // The read-in part's jmp: where what was read in starts.
  std::optional<std::uint32_t> jump;

  bool checksum_good() const noexcept { return checksum_punched == checksum_computed; }
};

enum class FaultKind : std::uint8_t {
  kBadChecksum,  // a block's checksum does not match its words
  kNotDio,       // a word stands where "dio" (or "jmp") must
  kEmptyBlock,   // "dio A", "dio B" with B <= A
  kCutShort,     // the tape ends inside a word, a pair or a block, or before a jmp
  kAfterEnd,     // binary frames after the jmp that starts the program
  kLoadedTwice,  // a part loads addresses that an earlier word loaded
  // The words of a block fall out of step, and are in step again from
  // its end with one frame put in (kFrameMissing) or taken out
  // (kFrameDoubled): the block is read as it was punched.
  kFrameMissing,
  kFrameDoubled,
  // Leader (8 blank frames or more) inside a block: the tape was cut there
  // and goes on with another tape, whose parts are another program's.
  kSpliced,
  // Words passed over, as kNotDio, where a word begun before blank frames
  // was left: the words after them are in step again, as after a frame
  // lost or doubled, or a splice.
  kRealigned,
};

// A fault, where it is on the tape, and what the words say.
struct ProgramFault {
  FaultKind kind = FaultKind::kNotDio;
  // The first frame of the word at fault; for kCutShort, the end of the
  // tape; for kLoadedTwice, the first word loaded twice; for kAfterEnd, the
  // first binary frame after the jmp.
  std::uint64_t frame = 0;
  // The part it belongs to, as ProgramPart::number, and that part's kind.
  // A fault between blocks belongs to the block that would come next.
  PartKind part_kind = PartKind::kReadIn;
  std::size_t part = 0;
  // kBadChecksum: the checksum punched (word) and computed (expected).
  // kNotDio: the first word that stands where dio must, and in count the
  // words passed over before a part could start again. kEmptyBlock: B in
  // word, A in expected. kLoadedTwice: the first address loaded twice
  // (field added) in word, how many in count. kAfterEnd: the binary frames
  // in count. kCutShort: the part's data words read in count, a block's
  // B - A in expected, and the frames of a last word left unfinished (0 to
  // 2) in word. kFrameMissing, kFrameDoubled: frame is where the frame
  // belongs (missing) or the first of the two alike (doubled), in the
  // first word where the block's sum then matches its checksum, whose
  // value as punched is word; count is how many words after that one the
  // sum matches as well, so that the frame may have gone there instead
  // (where none matches, frame is the block's first data word and count
  // the rest of its words). kSpliced: as kCutShort inside a block, frame
  // the leader's first. kRealigned: as kNotDio, and in_step_frame the first
  // frame of the words in step again.
  std::uint32_t word = 0;
  std::uint32_t expected = 0;
  std::uint64_t count = 0;
  std::uint64_t in_step_frame = 0;
};

// One line that says what the fault is and where: "frame 123: block 4:
// checksum 123456 punched, 654321 computed".
TAPEWISE_API std::string describe(const ProgramFault& fault);

// What a program reader has read so far: every frame is a frame of a word,
// passed over, or taken out as doubled, and a frame found missing is put
// in, so
//
//   input_frames + missing_frames =
//       3 * words + partial_word_frames + skipped_frames + stray_frames
struct ProgramCounts {
  std::uint64_t input_frames = 0;
  std::uint64_t words = 0;
  std::uint64_t skipped_frames = 0;       // frames without bit 7
  std::uint64_t partial_word_frames = 0;  // 0 to 2: frames of a word not yet whole
  std::uint64_t loaded_words = 0;         // data words stored, loaded twice or not
  std::uint64_t parts = 0;
  std::uint64_t faults = 0;
  std::uint64_t missing_frames = 0;  // frames put in where one was lost
  std::uint64_t stray_frames = 0;    // frames with bit 7 of no word: one doubled
};

// What a word is on a program tape.
enum class WordRole : std::uint8_t {
  kReadInDio,   // a read-in pair's dio (or dac)
  kReadInWord,  // the word a read-in pair stores
  kReadInJmp,   // the jmp that ends the read-in part
  kBlockFirst,  // a block's "dio A"
  kBlockEnd,    // its "dio B"
  kBlockWord,   // a word it stores
  kChecksum,    // its checksum
  kStart,       // the jmp that starts the program, after the blocks
  kPassedOver,  // a word where none of these could stand
  kAfterEnd,    // a word after the jmp that ends the tape
};

// Told of each part and fault as the reader finds them, in the order of
// the tape: a fault once it is sure, a part once it is complete (or, at
// close(), incomplete). So the words passed over inside a part are told of
// before the part, and the words it loaded twice and its checksum after.
class TAPEWISE_API ProgramListener {
 public:
  virtual ~ProgramListener();
  virtual void part(const ProgramPart& part);
  virtual void fault(const ProgramFault& fault);
  // What each word of the tape is, for a listener that returns true from
  // wants_words() (asked once, when the reader is made; a reader told of
  // every word reads more slowly). frame is the word's first frame;
  // address, with the field added, is where a stored word went, or what a
  // dio or jmp names.
  virtual bool wants_words() const;
  virtual void word(std::uint64_t frame, WordRole role, std::uint32_t word, std::uint32_t address);
};

// Reads a program tape fed in pieces of any size, in constant memory
// besides the field's words: the parts and faults go to the listener, the
// words into memory(). Unlike the simulator, which stops at the first
// fault, it reads a damaged tape to its end, starting again after a fault
// where it can. close() reports what the end of the tape leaves (a tape
// cut short, no jmp), once however often it is called; write() after
// close() adds nothing. Both return true while no fault has been found.
class TAPEWISE_API ProgramReader {
 public:
  explicit ProgramReader(ProgramListener& listener, unsigned field = 0);
  ProgramReader(ProgramReader&& other) noexcept;
  ProgramReader& operator=(ProgramReader&& other) noexcept;
  ProgramReader(const ProgramReader&) = delete;
  ProgramReader& operator=(const ProgramReader&) = delete;
  ~ProgramReader();

  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  // Where the program starts (field added): the last jmp read, the blocks'
  // over the read-in part's. Empty until a jmp is read.
  std::optional<std::uint32_t> start() const;
  // The start once it is known, after close(): the jmp that ends the
  // program, read after its last block (or a read-in tape's jmp). Empty
  // where the tape ends, or its words fall out of step, before it, when
  // start() is only the last jmp read, such as the one that starts the
  // loader. On a tape that goes on with another program after the first
  // one's jmp, the first one's start: the simulator's boot runs it, and
  // it reads no further.
  std::optional<std::uint32_t> known_start() const;
  const ProgramMemory& memory() const;
  ProgramCounts counts() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// A whole tape read at once.
struct Program {
  std::vector<ProgramPart> parts;
  std::vector<ProgramFault> faults;
  std::optional<std::uint32_t> start;
  std::optional<std::uint32_t> known_start;
  ProgramMemory memory;
  ProgramCounts counts;

  bool intact() const noexcept { return faults.empty() && start.has_value(); }
};
TAPEWISE_API Program read_program(std::string_view tape, unsigned field = 0);

// What a frame of a program tape is to the reader, for a picture of the
// tape: the role of the word it is a frame of (WordRole's, by the same
// numbers), or one of the four after them. The numbers are their ids'
// places (program_frame_meaning_id), which stay as they are.
enum class ProgramFrameMeaning : std::uint8_t {
  kReadInDio,
  kReadInWord,
  kReadInJmp,
  kBlockFirst,
  kBlockEnd,
  kBlockWord,
  kChecksum,
  kStart,
  kPassedOver,
  kAfterEnd,
  kBadChecksum,  // a block's checksum that its words do not match
  kCutShort,     // a word of a part the tape ends inside
  kUnfinished,   // a frame of a last word the tape leaves unfinished
  kSkipped,      // a frame without bit 7, of no word
};
inline constexpr int kProgramFrameMeanings = 14;
// The place of a frame of no word among its word's frames.
inline constexpr unsigned char kNoWordPlace = 255;

// For each frame i of the whole tape, loaded into the field: meaning[i] its
// ProgramFrameMeaning; place[i] its place among its word's three frames
// (0, 1, 2, or kNoWordPlace); bits[i] its six bits (frame & 077); word[i]
// its word; address[i] the address, field added, that the word is stored
// at or names (0 for a checksum, a word passed over and one after the end,
// which name none). A frame of no word, or of a word left unfinished, has
// word and address 0. Each array holds size elements.
//
//   B0 81 80 (jmp 100, ending a read-in part): read_in_jmp at places
//   0 1 2, word 600100 and address 100 in each
TAPEWISE_API void program_frames(const unsigned char* tape, std::size_t size, unsigned field,
                                 unsigned char* meaning, unsigned char* place, unsigned char* bits,
                                 std::uint32_t* word, std::uint32_t* address);
// Each meaning's id ("block_word"), which a caller may test, and its label
// ("a word a block stores"), which it may show; nullptr past the last.
TAPEWISE_API const char* program_frame_meaning_id(int meaning) noexcept;
TAPEWISE_API const char* program_frame_meaning_label(int meaning) noexcept;

// What a tape looks like, from its first frames: a program (it reads as
// read-in pairs without a fault), FIO-DEC text (most of its frames with
// holes read as characters), blank (no holes), empty, or none of these.
// The kinds after kOther are judge_tape()'s alone: a program or a text tape
// with damage in the frames judged, and a file of ASCII text, not a tape.
enum class TapeKind : std::uint8_t {
  kEmpty,
  kBlank,
  kProgram,
  kText,
  kOther,
  kDamagedProgram,
  kDamagedText,
  kAscii,
};
// tape is the start of the tape, or all of it; whole says which. The kind
// is judge_tape()'s, with a damaged program tape called kProgram, a damaged
// text tape kText and ASCII text kOther, as they were before those kinds
// were told apart: so it is always one of the first five.
TAPEWISE_API TapeKind tape_kind(std::string_view tape, bool whole = true);
// "a program tape", "a FIO-DEC text tape", "blank tape", "an empty file",
// "neither a program nor FIO-DEC text: binary or random bytes",
// "a damaged program tape", "a damaged FIO-DEC text tape",
// "an ASCII text file".
TAPEWISE_API std::string_view describe(TapeKind kind) noexcept;

// How sure a judgement of a tape's kind is.
enum class Certainty : std::uint8_t {
  kSure,        // nothing else reads so
  kLikely,      // damage or a start cut short leaves room for doubt
  kGuess,       // from a few words only
  kCannotTell,  // neither a program nor text: what it looks like is all
};
// "sure", "likely", "a guess", "cannot tell".
TAPEWISE_API std::string_view describe(Certainty certainty) noexcept;

// Blank frames before the first with holes are passed over, however many;
// from there judge_tape() reads at most this many frames, which say enough.
inline constexpr std::size_t kJudgedFrames = std::size_t{64} << 10;

// A tape's kind judged as a person looking at it would: a program tape
// that has lost a frame or gained a bit is still a program tape, damaged,
// and read as one.
struct TapeJudgement {
  TapeKind kind = TapeKind::kEmpty;
  Certainty certainty = Certainty::kSure;
  // The words for the tape: describe(kind), but for kOther what it looks
  // like, "neither a program nor FIO-DEC text: binary or random bytes".
  std::string what;
  // What the judgement rests on: "21 read-in pairs in a row and a jmp
  // after them and 46 blocks whose checksums match"; empty for kOther.
  std::string evidence;
  // What else reads the tape, and how: "--text reads it as text", the
  // options of tapewise-report; "tapewise -f punches it" for ASCII text;
  // empty for blank tape and an empty file.
  std::string otherwise;
  // The blank frames passed over, and how many frames were judged after
  // them.
  std::uint64_t leader_frames = 0;
  std::uint64_t judged_frames = 0;

  // How the tape is read: kProgram for both program kinds, kText for both
  // text kinds, the kind itself for the rest, which are not read.
  TapeKind reading() const noexcept {
    if (kind == TapeKind::kDamagedProgram) return TapeKind::kProgram;
    if (kind == TapeKind::kDamagedText) return TapeKind::kText;
    return kind;
  }
};
// tape is the start of the tape, or all of it; whole says which; a caller
// that has passed over blank leader itself gives its length as
// leader_frames. The damage judged is only what the frames judged show: a
// tape judged a program tape may still have faults further on.
TAPEWISE_API TapeJudgement judge_tape(std::string_view tape, bool whole = true,
                                      std::uint64_t leader_frames = 0);
// The judgement in one line: "likely, from 10 read-in pairs in a row and
// 46 blocks whose checksums match; --text reads it as text", "cannot tell;
// --program reads it as a program, --text as text".
TAPEWISE_API std::string describe(const TapeJudgement& judgement);

// Punching: the words loaded in memory (addresses of its own field, 0 to
// 07777) and the start address (its low 12 bits).

// A read-in tape: leader blank frames, a dio/word pair for each loaded
// address in ascending order, "jmp start", trailer blank frames. The
// simulator's "load" fills the same memory and starts at start.
TAPEWISE_API std::string punch_read_in(const ProgramMemory& memory, std::uint32_t start,
                                       std::size_t leader = 0, std::size_t trailer = 0);

// Loader blocks: read_in as it is (a tape whose read-in part loads the
// loader, ending with its jmp), then a block for each run of loaded
// addresses, at most block_words words each, then "jmp start" and trailer
// blank frames. A block must end before its "dio B", so 07777 cannot be
// loaded by one: throws std::invalid_argument if memory loads it, if
// block_words is 0, or if read_in does not read as a read-in part that ends
// with a jmp and nothing after it.
inline constexpr std::size_t kBlockWordsDefault = 0100;
TAPEWISE_API std::string punch_blocks(std::string_view read_in, const ProgramMemory& memory,
                                      std::uint32_t start,
                                      std::size_t block_words = kBlockWordsDefault,
                                      std::size_t trailer = 0);

// The tape with each complete block's checksum word punched anew to match
// its words (as clean frames, 0x80 and six bits), every other frame as it
// was: the one call that mends a block tape whose listing was patched by
// hand.
TAPEWISE_API std::string mend_checksums(std::string_view tape);

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_TAPE_H
