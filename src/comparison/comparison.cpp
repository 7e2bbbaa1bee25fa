// Two tapes compared: by the programs they load, by their texts, or frame
// by frame, whichever says what an archivist asks of the two.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_of_tape.h"
#include "program_source/writer.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_comparison.h"
#include "tapewise/tapewise.h"

namespace tapewise {
namespace {

using source::decimal;

// A program tape read with its program apart from its loader, as
// program_source.h and the report's memory hash take a tape's program.
class ProgramApart final : public ProgramListener {
 public:
  explicit ProgramApart(unsigned field) : reader_(*this, field) {}
  // The reader was handed this object as its listener, and a copied reader would go on reporting
  // to the original.
  ProgramApart(const ProgramApart&) = delete;
  ProgramApart& operator=(const ProgramApart&) = delete;

  bool wants_words() const override { return true; }
  void part(const ProgramPart& part) override { program_of_tape_.part(part); }
  void fault(const ProgramFault& fault) override { faults_.push_back(fault); }
  void word(std::uint64_t /*frame*/, WordRole role, std::uint32_t /*word*/,
            std::uint32_t address) override {
    // Later start words leave the first one's address in place, cut by the mask to an address
    // within the field. read() falls back on it where the reader knows no start.
    if (role == WordRole::kStart && !blocks_start_) blocks_start_ = address & kAddressMask;
  }

  // Reads the whole tape: the program into program, and what is said of
  // it into compared.
  void read(std::string_view tape, ProgramMemory& program, ComparedProgram& compared) {
    reader_.write(tape);
    reader_.close();
    const ProgramMemory& loaded = reader_.memory();
    // At the field's own addresses, into the memory of the field read into.
    const ProgramMemory own = program_of_tape_.program(loaded);
    // Addresses here count from 0 within the field. The caller's program has to come in empty,
    // since its size is what the two counts below are made from.
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (own.loaded(address)) program.load(address, own.word(address));
    }
    compared.words = program.size();
    compared.loader_words = loaded.size() - program.size();
    // The first program's start, where the tape goes on with another.
    const std::optional<std::uint32_t> known = reader_.known_start();
    // Best source first: the start the reader is sure of, then for a tape with blocks the first
    // start word's address, otherwise the read-in jump. A fallback may be missing too, and start
    // then stays empty.
    std::optional<std::uint32_t> start =
        known ? known
              : (program_of_tape_.has_blocks() ? blocks_start_ : program_of_tape_.read_in_jump());
    // Until here start is an address within the field: 100 in a field based at octal 10000 becomes
    // 10100.
    if (start) compared.start = loaded.base() + (*start & kAddressMask);
    compared.start_known = known.has_value();
    // Moving the faults out leaves this object spent, so each tape needs a ProgramApart of its
    // own.
    compared.faults = std::move(faults_);
  }

 private:
  ProgramReader reader_;
  ProgramOfTape program_of_tape_;
  std::optional<std::uint32_t> blocks_start_;
  std::vector<ProgramFault> faults_;
};

// The runs of addresses one memory loads and the other does not.
std::vector<AddressRange> only_in(const ProgramMemory& here, const ProgramMemory& there) {
  std::vector<AddressRange> ranges;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!here.loaded(address) || there.loaded(address)) continue;
    const std::uint32_t full = here.base() + address;
    // Addresses come in rising order, so a look at the last run's end is enough to join them: 100,
    // 101 and 103 give 100-101 and 103-103, both ends included.
    if (!ranges.empty() && ranges.back().last + 1 == full) {
      ranges.back().last = full;
    } else {
      ranges.push_back({full, full});
    }
  }
  return ranges;
}

void compare_programs(std::string_view a, std::string_view b, unsigned field,
                      TapeComparison& comparison) {
  ProgramMemory memory_a(field);
  ProgramMemory memory_b(field);
  ProgramApart(field).read(a, memory_a, comparison.program_a);
  ProgramApart(field).read(b, memory_b, comparison.program_b);
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    const bool in_a = memory_a.loaded(address);
    const bool in_b = memory_b.loaded(address);
    // Passed over are addresses neither tape loads and those both load with the same word. Words
    // are compared once both are known to be loaded; a side that lacks the address keeps its word
    // empty below.
    if (in_a == in_b && (!in_a || memory_a.word(address) == memory_b.word(address))) continue;
    WordDifference difference;
    difference.address = memory_a.base() + address;
    if (in_a) {
      difference.word_a = memory_a.word(address);
      difference.instruction_a = instruction(*difference.word_a, difference.address);
    }
    if (in_b) {
      difference.word_b = memory_b.word(address);
      difference.instruction_b = instruction(*difference.word_b, difference.address);
    }
    comparison.words.push_back(std::move(difference));
  }
  comparison.program_a.only_here = only_in(memory_a, memory_b);
  comparison.program_b.only_here = only_in(memory_b, memory_a);
  // Words loaded by one tape alone are in the list too, so an empty list means equal programs. Two
  // missing starts count as equal, but a known start and a guessed one do not. Faults and the
  // loader's size have no say.
  comparison.same = comparison.words.empty() &&
                    comparison.program_a.start == comparison.program_b.start &&
                    comparison.program_a.start_known == comparison.program_b.start_known;
}

void compare_texts(std::string_view a, std::string_view b, std::size_t context,
                   TapeComparison& comparison) {
  // The decoded texts decide, not the frames: tapes that differ in frames are still the same here
  // if they decode alike.
  const std::string text_a = decode(a);
  const std::string text_b = decode(b);
  comparison.same = text_a == text_b;
  comparison.text_diff = unified_diff(text_a, text_b, context, comparison.coarse);
}

void compare_frames(std::string_view a, std::string_view b, std::size_t kept,
                    TapeComparison& comparison) {
  comparison.frames_in_a = a.size();
  comparison.frames_in_b = b.size();
  const std::size_t both = std::min(a.size(), b.size());
  // Frames past the shorter tape's end have no partner and are not listed; the two lengths stored
  // above tell of them.
  for (std::size_t i = 0; i < both; ++i) {
    if (a[i] == b[i]) continue;
    if (comparison.frames.size() < kept) {
      comparison.frames.push_back(
          {i, static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])});
    } else {
      // With 2 kept and 5 differing, 2 are listed and 3 counted here.
      ++comparison.more_frames;
    }
  }
  comparison.same = a.size() == b.size() && comparison.frames.empty();
}

// How a kind is read: program tapes as programs, text tapes as texts, the
// rest not at all.
TapeKind reading_of(TapeKind kind) {
  TapeJudgement judgement;
  judgement.kind = kind;
  return judgement.reading();
}

}  // namespace

TapeComparison compare_tapes(std::string_view a, std::string_view b,
                             const ComparisonOptions& options) {
  if (options.field >= kFields) throw std::invalid_argument("tapewise: no such field");
  TapeComparison comparison;
  comparison.field = options.field;
  comparison.read_as = options.read_as;
  // A reading the caller asks for is given to both tapes without judging them; judged tapes may
  // come out as two different kinds.
  switch (options.read_as) {
    case ComparedAs::kPrograms: comparison.kind_a = comparison.kind_b = TapeKind::kProgram; break;
    case ComparedAs::kTexts: comparison.kind_a = comparison.kind_b = TapeKind::kText; break;
    case ComparedAs::kJudged:
      comparison.kind_a = judge_tape(a).kind;
      comparison.kind_b = judge_tape(b).kind;
      break;
  }
  const TapeKind reading_a = reading_of(comparison.kind_a);
  const TapeKind reading_b = reading_of(comparison.kind_b);
  // Both tapes must be read the same way: a program against a text, or a kind with neither
  // reading, falls through to frames.
  if (reading_a == TapeKind::kProgram && reading_b == TapeKind::kProgram) {
    comparison.kind = ComparisonKind::kPrograms;
    compare_programs(a, b, options.field, comparison);
  } else if (reading_a == TapeKind::kText && reading_b == TapeKind::kText) {
    comparison.kind = ComparisonKind::kTexts;
    compare_texts(a, b, options.context_lines, comparison);
  } else {
    comparison.kind = ComparisonKind::kFrames;
    compare_frames(a, b, options.frames_kept, comparison);
  }
  return comparison;
}

}  // namespace tapewise
