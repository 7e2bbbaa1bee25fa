// What a tape looks like, from its start: the answer that decides how a
// tape is reported when nobody says.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "tapewise/frame_reader.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

namespace {

// A tape's start says enough; reading more only costs time.
constexpr std::size_t kKindFrames = 64 << 10;
// A program's read-in part starts with pairs, one dio in two words: a text
// tape read as words gives a dio one time in sixteen, so a few clean pairs
// tell the two apart.
constexpr std::uint32_t kCleanPairs = 8;
// A FIO-DEC text tape reads as characters nearly everywhere; a binary tape,
// its frames' parity as good as chance, about one frame in four.
constexpr std::uint64_t kTextPercent = 60;

class Discard final : public Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t /*size*/) override { return true; }
};

// The read-in part starts as a program's does: it reaches its jmp after a
// pair or more with no fault on the way, or holds enough good pairs that
// one fault among them is damage rather than chance.
class ReadInPairs final : public ProgramListener {
 public:
  void part(const ProgramPart& part) override {
    if (part.kind == PartKind::kReadIn) read_in = part;
  }
  void fault(const ProgramFault& fault) override {
    ++faults;
    if (fault.part_kind == PartKind::kReadIn && fault.kind != FaultKind::kAfterEnd)
      ++read_in_faults;
  }
  ProgramPart read_in;
  std::uint64_t faults = 0;
  std::uint64_t read_in_faults = 0;
};

// How sure the start of a tape is of being a program's.
enum class Evidence : std::uint8_t { kNone, kWeak, kStrong };

Evidence starts_as_program(std::string_view tape, bool whole, std::uint64_t& faults) {
  ReadInPairs seen;
  ProgramReader reader(seen);
  reader.write(tape);
  if (whole) reader.close();
  faults = seen.faults;
  // Until the jmp, the words stored are the read-in part's.
  const std::uint64_t pairs =
      seen.read_in.complete ? seen.read_in.words : reader.counts().loaded_words;
  // A dio, a word and a jmp turn up by chance once in a few hundred text
  // tapes; two clean pairs before the jmp, or eight, hardly ever.
  if (seen.read_in_faults == 0 && (seen.read_in.complete || !whole)) {
    if (pairs >= 2 && seen.read_in.complete) return Evidence::kStrong;
    if (pairs >= kCleanPairs) return Evidence::kStrong;
    if (pairs == 1 && seen.read_in.complete) return Evidence::kWeak;
  }
  return seen.read_in_faults <= 1 && pairs >= kCleanPairs ? Evidence::kStrong : Evidence::kNone;
}

}  // namespace

TapeKind tape_kind(std::string_view tape, bool whole) {
  if (tape.empty()) return TapeKind::kEmpty;
  if (tape.size() > kKindFrames) {
    tape = tape.substr(0, kKindFrames);
    whole = false;
  }
  if (std::all_of(tape.begin(), tape.end(), [](char frame) { return frame == 0; })) {
    return TapeKind::kBlank;
  }
  std::uint64_t faults = 0;
  const Evidence program = starts_as_program(tape, whole, faults);

  // A title punched in the leader is a picture, not text gone bad.
  const TextTitle title =
      text_title(reinterpret_cast<const unsigned char*>(tape.data()), tape.size());
  Discard nowhere;
  Decoder decoder(nowhere);
  decoder.write(tape.substr(title.end));
  const DecoderCounts counts = decoder.counts();
  const std::uint64_t holes = counts.input_frames - counts.blank_frames;
  const bool text = 100 * (counts.characters + counts.shift_frames) >= kTextPercent * holes;

  // A text tape whose start happens to read as pairs gives itself away by
  // faults further on.
  if (program == Evidence::kStrong) return TapeKind::kProgram;
  if (program == Evidence::kWeak && (!text || faults == 0)) return TapeKind::kProgram;
  if (text) return TapeKind::kText;
  return TapeKind::kOther;
}

std::string_view describe(TapeKind kind) noexcept {
  switch (kind) {
    case TapeKind::kEmpty: return "an empty file";
    case TapeKind::kBlank: return "blank tape";
    case TapeKind::kProgram: return "a program tape";
    case TapeKind::kText: return "a FIO-DEC text tape";
    case TapeKind::kOther: return "neither a program nor FIO-DEC text: binary or random bytes";
  }
  return "";
}

}  // namespace tapewise
