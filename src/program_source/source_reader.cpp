// A program tape read for its source: which words are the program and
// which the loader that reads it, where the program starts, and the faults,
// placed at the words of the part they are in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/program_of_tape.h"
#include "program_source/writer.h"
#include "tapewise/octal.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

using source::decimal;

// The name of the tape as the title gives it: its file's name, without the
// directories.
std::string title_name(std::string_view name) {
  // Only the exact name "-" is standard input. header() tests the raw name for the same value, so
  // the two must change together.
  if (name == "-") return "standard input";
  // "tapes/lac.rim" gives "lac.rim"; a name with no slash is kept whole, and one ending in a slash
  // gives an empty text.
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string words_text(std::size_t words) {
  return decimal(words) + (words == 1 ? " word" : " words");
}

// Where the program's words were when the tape was read into another field.
std::optional<std::string> field_paragraph(unsigned field) {
  if (field == 0) return std::nullopt;
  // The field number goes above the 12 address bits: field 1 gives base 10000 and last address
  // 17777, both octal.
  const std::uint32_t base = static_cast<std::uint32_t>(field) << 12;
  return "The tape was read into field " + octal(field) + " (" + octal(base) + "-" +
         octal(base + kAddressMask) +
         "): the addresses here are the field's own, as a program's are, and the words are "
         "the same in every field.";
}

// Both header() and memory_source() end their comment with this text. It states the rules that
// Trace in writer.cpp follows, so a change to what is followed there must be made here too.
constexpr std::string_view kHowWritten =
    "The words the program reaches from its start are written as instructions, each address "
    "they refer to with a name. They are followed through jumps, both ways of a skip, calls "
    "and the word after them, and the word an xct runs; through an indirect word only where "
    "the tape loads it and no instruction run stores into it; and from 3, where a break goes, "
    "once an esm turns the sequence break on. The other words are octal, each with what it "
    "plainly is in a comment.";

// The reader's listener, which keeps the words of the read-in part apart
// from the words of the blocks. (In this file alone, so that nothing of it
// is exported, as a class inside ProgramSourceReader would be.)
class SourceReading final : public ProgramListener {
 public:
  // reader_ is given *this as its listener, so the object must stay where it was built. Deleting
  // the copies also leaves the class without implicit moves.
  SourceReading(const SourceReading&) = delete;
  SourceReading& operator=(const SourceReading&) = delete;
  SourceReading(std::string_view name, unsigned field)
      : name_(name), field_(field), reader_(*this, field) {}

  bool wants_words() const override { return true; }

  void part(const ProgramPart& part) override {
    program_of_tape_.part(part);
    // Blocks of later programs on the same tape are left out, since the header gives this count as
    // the blocks that load the program.
    if (part.kind == PartKind::kBlock && part.program == 0) ++blocks_;
    if (part.kind == PartKind::kBlock && part.words > 0) {
      // Numbers passed over stay empty: block 3 arriving first makes four entries, of which 0 to 2
      // hold no address. place() looks blocks up here by the fault's part number.
      if (part.number >= block_first_address_.size()) block_first_address_.resize(part.number + 1);
      block_first_address_[part.number] = part.first_address & kAddressMask;
    }
  }

  void fault(const ProgramFault& fault) override { faults_.push_back(fault); }

  void word(std::uint64_t /*frame*/, WordRole role, std::uint32_t word,
            std::uint32_t address) override {
    // The field's bits are dropped, so the read-in words and the start are kept as 12-bit
    // addresses.
    address &= kAddressMask;
    switch (role) {
      case WordRole::kReadInWord: read_in_.load(address, word); break;
      // Each start replaces the one before, so after several programs this holds the last one's.
      // That is why close() asks the reader for its known start first.
      case WordRole::kStart: blocks_start_ = address; break;
      default: break;
    }
  }

  bool write(const unsigned char* bytes, std::size_t size) { return reader_.write(bytes, size); }

  bool close() {
    // The reader is closed before the guard, so a repeated call still returns the reader's result
    // but does not build the source again.
    const bool whole = reader_.close();
    if (closed_) return whole;
    closed_ = true;
    // Must be set before header() is called: header() and place() both choose their case by it.
    has_blocks_ = program_of_tape_.has_blocks();
    const ProgramMemory program = program_of_tape_.program(reader_.memory());
    // The first program's start, where the tape goes on with another.
    std::optional<std::uint32_t> start = reader_.known_start();
    // With no start known to the reader, a tape with blocks takes the start its blocks gave, never
    // the read-in jump, which starts the loader and not the program.
    if (!start) start = has_blocks_ ? blocks_start_ : program_of_tape_.read_in_jump();
    if (start) *start &= kAddressMask;
    program_words_ = program.size();
    // The start given to callers has the memory's base added, while the source keeps the 12-bit
    // one: with base 10000, a start of 100 is reported as 10100 and written as 100.
    if (start) start_ = reader_.memory().base() + *start;
    // A tape without faults is still not intact if no start was found.
    intact_ = faults_.empty() && start.has_value();
    source_ = source::write_source(program, start, header(program, start));
    return whole;
  }

  // Until close() has run, these four give the defaults: empty text, 0 words, no start, not
  // intact.
  const std::string& source() const noexcept { return source_; }
  std::size_t program_words() const noexcept { return program_words_; }
  std::optional<std::uint32_t> start() const noexcept { return start_; }
  bool intact() const noexcept { return intact_; }

 private:
  source::SourceHeader header(const ProgramMemory& program, std::optional<std::uint32_t> start) {
    source::SourceHeader header;
    const std::string name = title_name(name_);
    // MACRO punched the title readable in the leader; a word of its own
    // first, so that no tape's name ("lac.rim", "100.rim") makes the line
    // look like code.
    header.title = "source of " + name;
    // The raw name is tested because title_name() has already turned "-" into "standard input",
    // which needs "on" before it to read as a sentence.
    header.comment.push_back("The program of the tape " +
                             (name_ == "-" ? std::string("on standard input") : name) +
                             ", given back as MACRO source by tapewise.");
    const std::string words = words_text(program.size());
    if (has_blocks_) {
      std::string loader = "The tape's read-in part ";
      // address_runs() gives an empty text for a memory with no words, so that case has its own
      // wording.
      loader += read_in_.size() == 0 ? "loads no word"
                                     : "loads its loader at " + source::address_runs(read_in_);
      if (const auto jump = program_of_tape_.read_in_jump())
        loader += " and starts it at " + octal(*jump & kAddressMask);
      loader += ": the loader, which reads the tape's blocks, is not written here. ";
      // One block of 5 words starting at 100 reads "1 block loads the program, 5 words, which
      // starts at 100."
      loader += decimal(blocks_) + (blocks_ == 1 ? " block loads" : " blocks load") +
                " the program, " + words +
                (start ? ", which starts at " + octal(*start) + "." : "; the tape gives no start.");
      header.comment.push_back(loader);
      header.comment.emplace_back(
          "Assemble it with tapewise-asm, which punches the program in blocks behind a loader.");
    } else {
      header.comment.push_back(
          "The tape is read-in pairs only, with no loader: they store the program, " + words +
          (start ? ", and their jmp starts it at " + octal(*start) + "."
                 : ", and no jmp starts it."));
      header.comment.emplace_back(
          "Assemble it with tapewise-asm --rim, which punches read-in pairs again.");
    }
    if (const auto field = field_paragraph(field_)) header.comment.push_back(*field);
    header.comment.emplace_back(kHowWritten);
    // Faults keep the order they were reported in. One without a place is listed in the header
    // alone; the writer repeats the others before their word, if it is loaded.
    for (const ProgramFault& fault : faults_)
      header.faults.push_back({describe(fault), place(fault)});
    return header;
  }

  // The first address of the program that the fault's part loads: a fault
  // of the loader's part, or of a part that loads nothing, has none.
  std::optional<std::uint32_t> place(const ProgramFault& fault) const {
    // True when both sides agree: on a tape with blocks only a block's fault is in the program,
    // and on one without blocks only a fault outside a block. A fault in the read-in part of a
    // tape with blocks therefore gets no address.
    const bool in_program = has_blocks_ == (fault.part_kind == PartKind::kBlock);
    if (!in_program || fault.kind == FaultKind::kAfterEnd) return std::nullopt;
    // For this kind the fault's word is used as the address itself, which is closer than the start
    // of the block.
    if (fault.kind == FaultKind::kLoadedTwice) return fault.word & kAddressMask;
    // Blocks without words are not recorded, so the number can lie past the end of the list or
    // meet an empty entry; both give no address.
    if (fault.part_kind == PartKind::kBlock && fault.part < block_first_address_.size()) {
      return block_first_address_[fault.part];
    }
    return std::nullopt;
  }

  // An owned copy, as the caller's view need not last until close().
  std::string name_;
  unsigned field_;
  // Built before the members below it, so its constructor must not call back into this listener.
  ProgramReader reader_;
  ProgramOfTape program_of_tape_;
  ProgramMemory read_in_;
  std::optional<std::uint32_t> blocks_start_;
  bool has_blocks_ = false;
  std::size_t blocks_ = 0;
  std::vector<std::optional<std::uint32_t>> block_first_address_;
  std::vector<ProgramFault> faults_;
  bool closed_ = false;
  std::string source_;
  std::size_t program_words_ = 0;
  std::optional<std::uint32_t> start_;
  bool intact_ = false;
};

}  // namespace

// Holds the reading on the heap, so that a ProgramSourceReader can be moved while the listener
// inside keeps its address.
class ProgramSourceReader::State {
 public:
  State(std::string_view name, unsigned field) : reading(name, field) {}
  SourceReading reading;
};

ProgramSourceReader::ProgramSourceReader(std::string_view name, unsigned field)
    : state_(std::make_unique<State>(name, field)) {}
// The moves and the destructor are defaulted here, where State is complete. A reader moved from
// has no state left, so it may only be destroyed or assigned to: its other methods would
// dereference null.
ProgramSourceReader::ProgramSourceReader(ProgramSourceReader&& other) noexcept = default;
ProgramSourceReader& ProgramSourceReader::operator=(ProgramSourceReader&& other) noexcept = default;
ProgramSourceReader::~ProgramSourceReader() = default;

bool ProgramSourceReader::write(const unsigned char* bytes, std::size_t size) {
  return state_->reading.write(bytes, size);
}
bool ProgramSourceReader::close() { return state_->reading.close(); }
const std::string& ProgramSourceReader::source() const noexcept { return state_->reading.source(); }
std::size_t ProgramSourceReader::program_words() const noexcept {
  return state_->reading.program_words();
}
std::optional<std::uint32_t> ProgramSourceReader::start() const noexcept {
  return state_->reading.start();
}
bool ProgramSourceReader::intact() const noexcept { return state_->reading.intact(); }

// The results of write() and close() are not passed on: a damaged tape still gives a source, with
// its faults listed in the header. A caller who needs to know must use the class and ask intact().
std::string program_source(std::string_view tape, std::string_view name, unsigned field) {
  ProgramSourceReader reader(name, field);
  reader.write(tape);
  reader.close();
  return reader.source();
}

std::string memory_source(const ProgramMemory& memory, std::optional<std::uint32_t> start,
                          std::string_view title) {
  // No faults are filled in, so the written header says "Faults: none."
  source::SourceHeader header;
  header.title = std::string(title);
  header.comment.push_back("A program of " + words_text(memory.size()) + ", which " +
                           (start ? "starts at " + octal(*start & kAddressMask) : "has no start") +
                           ".");
  header.comment.emplace_back(kHowWritten);
  // start goes on unmasked, since the writer itself counts only its low 12 bits.
  return source::write_source(memory, start, header);
}

}  // namespace tapewise
