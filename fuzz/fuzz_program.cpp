// What a program tape loads, on any bytes at all: no crash, no read past the
// input, the same reading however the tape is cut and whether each word is
// told of, every part and fault inside the tape, and the counts adding up.
// Punching what was loaded gives a tape that reads back without a fault.
// The tape's program given back as source assembles, as the same whatever
// the cuts, into words the tape loads; memory given back as source
// assembles into exactly that memory and start.
//
// The fuzz data starts with the parameters (where to cut, the field); the
// rest is the tape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tapewise/assembler.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"

namespace tapewise::fuzz {
namespace {

// Everything the reader said, in order, and checks on each as it comes.
class Heard final : public ProgramListener {
 public:
  Heard(std::uint64_t frames, bool words) : frames_(frames), words_(words) {}

  void part(const ProgramPart& part) override {
    FUZZ_CHECK(part.first_frame <= part.end_frame && part.end_frame <= frames_);
    FUZZ_CHECK(part.words <= kFieldWords);
    if (part.kind == PartKind::kBlock && part.complete) {
      // Two frames where the checksum word lost one, put in by the reader.
      FUZZ_CHECK(part.checksum_frame + 2 <= part.end_frame);
    }
    text += describe_part(part);
  }
  void fault(const ProgramFault& fault) override {
    FUZZ_CHECK(fault.frame <= frames_);
    FUZZ_CHECK(fault.kind == FaultKind::kCutShort || fault.frame < frames_);
    text += describe(fault) + "\n";
  }
  bool wants_words() const override { return words_; }
  void word(std::uint64_t frame, WordRole /*role*/, std::uint32_t word,
            std::uint32_t /*address*/) override {
    FUZZ_CHECK(frame + 3 <= frames_ && word <= kWordMask);
    ++words_told;
  }

  std::string text;
  std::uint64_t words_told = 0;

 private:
  static std::string describe_part(const ProgramPart& part) {
    return std::to_string(static_cast<int>(part.kind)) + " " + std::to_string(part.number) + " " +
           std::to_string(part.first_frame) + "-" + std::to_string(part.end_frame) + " " +
           std::to_string(part.words) + " " + std::to_string(part.checksum_punched) + "/" +
           std::to_string(part.checksum_computed) + (part.complete ? "\n" : " cut\n");
  }
  std::uint64_t frames_;
  bool words_;
};

// The source of the program assembles into words the tape loads (its
// blocks', or its read-in pairs'), and the same source comes of the tape
// cut anywhere; the source of all it loaded assembles into exactly that,
// and the start.
void check_source(const std::string& tape, unsigned field, const Cuts& cuts,
                  const ProgramReader& one) {
  const std::string source = program_source(tape, "fuzzed", field);
  ProgramSourceReader reader("fuzzed", field);
  const auto* frames = reinterpret_cast<const unsigned char*>(tape.data());
  std::size_t at = 0;
  for (const std::size_t end : cuts.in(tape.size())) {
    reader.write(frames + at, end - at);
    at = end;
  }
  reader.write(frames + at, tape.size() - at);
  reader.close();
  FUZZ_CHECK(reader.source() == source);
  const Assembly program = assemble(source);
  FUZZ_CHECK(program.ok());
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!program.memory.loaded(address)) continue;
    FUZZ_CHECK(one.memory().loaded(address));
    FUZZ_CHECK(program.memory.word(address) == one.memory().word(address));
  }
  const Assembly all = assemble(memory_source(one.memory(), one.start(), "fuzzed"));
  FUZZ_CHECK(all.ok());
  FUZZ_CHECK(all.start.has_value() == one.start().has_value());
  FUZZ_CHECK(!all.start || *all.start == (*one.start() & kAddressMask));
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    FUZZ_CHECK(all.memory.loaded(address) == one.memory().loaded(address));
    FUZZ_CHECK(all.memory.word(address) == one.memory().word(address));
  }
}

void check_mended(const std::string& tape, unsigned field) {
  // A mended tape has no bad checksum left, where the words were read in
  // step throughout, before and after: mending punches checksums, it puts
  // no frame back, and a block read with a frame put in or taken out may be
  // read otherwise once its checksum matches its words as punched.
  const auto out_of_step = [](const ProgramFault& fault) {
    return fault.kind == FaultKind::kFrameMissing || fault.kind == FaultKind::kFrameDoubled ||
           fault.kind == FaultKind::kSpliced || fault.kind == FaultKind::kRealigned;
  };
  const std::vector<ProgramFault> faults = read_program(tape, field).faults;
  const std::vector<ProgramFault> mended = read_program(mend_checksums(tape), field).faults;
  if (std::none_of(faults.begin(), faults.end(), out_of_step) &&
      std::none_of(mended.begin(), mended.end(), out_of_step)) {
    for (const ProgramFault& fault : mended) FUZZ_CHECK(fault.kind != FaultKind::kBadChecksum);
  }
}

void check(FuzzedDataProvider& data) {
  const Cuts cuts(data);
  const unsigned field = data.ConsumeIntegralInRange(0U, kFields - 1);
  const std::string tape = data.ConsumeRemainingBytesAsString();

  Heard whole(tape.size(), false);
  ProgramReader one(whole, field);
  one.write(tape);
  one.close();
  const ProgramCounts counts = one.counts();
  FUZZ_CHECK(counts.input_frames == tape.size());
  // A frame found missing is put in, one found doubled taken out.
  FUZZ_CHECK(counts.input_frames + counts.missing_frames ==
             3 * counts.words + counts.partial_word_frames + counts.skipped_frames +
                 counts.stray_frames);

  Heard cut(tape.size(), true);
  ProgramReader pieces(cut, field);
  const auto* frames = reinterpret_cast<const unsigned char*>(tape.data());
  std::size_t at = 0;
  for (const std::size_t end : cuts.in(tape.size())) {
    pieces.write(frames + at, end - at);
    at = end;
  }
  pieces.write(frames + at, tape.size() - at);
  pieces.close();
  FUZZ_CHECK(cut.text == whole.text);
  FUZZ_CHECK(cut.words_told == counts.words);
  FUZZ_CHECK(pieces.start() == one.start());
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    FUZZ_CHECK(pieces.memory().loaded(address) == one.memory().loaded(address));
    FUZZ_CHECK(pieces.memory().word(address) == one.memory().word(address));
  }

  // What it loaded, punched again, loads the same and starts the same.
  const std::uint32_t start = one.start().value_or(0);
  const Program again = read_program(punch_read_in(one.memory(), start), field);
  FUZZ_CHECK(again.faults.empty() && again.start == one.memory().base() + (start & kAddressMask));
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    FUZZ_CHECK(again.memory.loaded(address) == one.memory().loaded(address));
    FUZZ_CHECK(again.memory.word(address) == one.memory().word(address));
  }
  check_source(tape, field, cuts, one);
  check_mended(tape, field);
  (void)tape_kind(tape, data.remaining_bytes() == 0);
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
