// What a program tape loads, behind the public handle, and read whole.
#include <bit>
#include <optional>
#include <stdexcept>

#include "kernel/kernels.h"
#include "program/program_reading.h"
#include "tapewise/program_tape.h"

namespace tapewise {

ProgramMemory::ProgramMemory(unsigned field) : field_(field) {
  if (field >= kFields) throw std::invalid_argument("no field above 17 (octal): memory has 16");
}
// Counts the set bits of loaded_, not the values stored, so a word loaded as 0 still counts.
std::size_t ProgramMemory::size() const noexcept {
  std::size_t count = 0;
  for (const std::uint64_t bits : loaded_) count += static_cast<std::size_t>(std::popcount(bits));
  return count;
}

ProgramListener::~ProgramListener() = default;
void ProgramListener::part(const ProgramPart& /*part*/) {}
void ProgramListener::fault(const ProgramFault& /*fault*/) {}
bool ProgramListener::wants_words() const { return false; }
void ProgramListener::word(std::uint64_t /*frame*/, WordRole /*role*/, std::uint32_t /*word*/,
                           std::uint32_t /*address*/) {}

// Picks the word kernel once, when the reader is made; each later write goes through that same
// one.
class ProgramReader::State : public ProgramReading {
 public:
  State(ProgramListener& listener, unsigned field)
      : ProgramReading(listener, field, chosen_kernel().program_words) {}
};

ProgramReader::ProgramReader(ProgramListener& listener, unsigned field)
    : state_(std::make_unique<State>(listener, field)) {}
// A move takes state_ and leaves the other reader's null, which is why each method below checks it
// first. The moves and the destructor are defaulted here, not in the class, because unique_ptr
// needs State complete to delete it.
ProgramReader::ProgramReader(ProgramReader&& other) noexcept = default;
ProgramReader& ProgramReader::operator=(ProgramReader&& other) noexcept = default;
ProgramReader::~ProgramReader() = default;

// False tells of a fault counted, not of bytes refused: they have all been handed on by then. A
// moved-from reader also gives false, and drops them.
bool ProgramReader::write(const unsigned char* bytes, std::size_t size) {
  if (state_ == nullptr) return false;
  state_->write(bytes, size);
  return state_->counts().faults == 0;
}
bool ProgramReader::close() {
  if (state_ == nullptr) return false;
  state_->close();
  return state_->counts().faults == 0;
}
std::optional<std::uint32_t> ProgramReader::start() const {
  return state_ != nullptr ? state_->start() : std::nullopt;
}
std::optional<std::uint32_t> ProgramReader::known_start() const {
  return state_ != nullptr ? state_->known_start() : std::nullopt;
}
// Static, because a reference is returned: a moved-from reader gives this one empty memory, which
// outlives the call.
const ProgramMemory& ProgramReader::memory() const {
  static const ProgramMemory kNothing;
  return state_ != nullptr ? state_->memory() : kNothing;
}
ProgramCounts ProgramReader::counts() const {
  return state_ != nullptr ? state_->counts() : ProgramCounts{};
}

namespace {

// Fills the caller's Program by reference, so that must outlive the collector and the reader using
// it.
class Collector final : public ProgramListener {
 public:
  explicit Collector(Program& program) : program_(program) {}
  void part(const ProgramPart& part) override { program_.parts.push_back(part); }
  void fault(const ProgramFault& fault) override { program_.faults.push_back(fault); }

 private:
  Program& program_;
};

}  // namespace

Program read_program(std::string_view tape, unsigned field) {
  Program program;
  Collector collector(program);
  ProgramReader reader(collector, field);
  reader.write(tape);
  // Closed before anything is asked of it, since a jmp may be held until what follows is known.
  // The results of write and close can be dropped: the faults are in program.faults and the
  // counts.
  reader.close();
  program.start = reader.start();
  program.known_start = reader.known_start();
  // Copied, as the reader and its memory end with this function.
  program.memory = reader.memory();
  program.counts = reader.counts();
  return program;
}

}  // namespace tapewise
