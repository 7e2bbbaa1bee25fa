// What a tape looks like, judged as a person would judge it: the answer
// that decides how a tape is reported when nobody says. A person sees a
// program tape with a bit gone, or with a title punched in its leader, and
// still calls it a program tape, a damaged one; so the judgement looks for
// a program's marks (runs of read-in pairs, blocks whose checksums match)
// wherever they are, and not only where a reader starting at the first
// frame would find them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/frame_reader.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

namespace {

// A program's read-in part starts with pairs, one dio in two words: a text
// tape read as words gives a dio one time in sixteen, so a few clean pairs
// tell the two apart.
constexpr std::uint32_t kCleanPairs = 8;
// A FIO-DEC text tape reads as characters nearly everywhere; a binary tape,
// its frames' parity as good as chance, about one frame in four.
constexpr std::uint64_t kTextPercent = 60;
// A worn text tape reads as characters less often than a program tape
// does, but its frames are still text's: about half without bit 7, which a
// program tape's never lack, and hardly any with bit 6, which random bytes
// have one time in two.
constexpr std::uint64_t kWornTextPercent = 40;
constexpr std::uint64_t kTextPlainPercent = 20;
constexpr std::uint64_t kTextBit6Percent = 10;
// A tape whose frames with holes are nearly all binary frames is punched
// as a program is, whatever its words say.
constexpr std::uint64_t kBinaryPercent = 90;
constexpr std::uint64_t kPrintablePercent = 90;

constexpr std::uint32_t kOpMask = 0760000;
constexpr std::uint32_t kDio = 0320000;
constexpr std::uint32_t kDac = 0240000;
constexpr std::uint32_t kJmp = 0600000;
// One's-complement sums with end-around carry are sums modulo 2^18 - 1.
constexpr std::uint32_t kOnesModulus = 0777777;

constexpr bool is_dio(std::uint32_t word) {
  return (word & kOpMask) == kDio || (word & kOpMask) == kDac;
}
constexpr bool is_jmp(std::uint32_t word) { return (word & kOpMask) == kJmp; }

// The kinds of frame with holes, by what they can be: a program tape's
// frames are all binary; a text tape's binary or plain, about half each.
enum FrameClass : unsigned char { kHoleless, kBinary, kPlain, kBit6 };
constexpr std::array<unsigned char, 256> kFrameClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (unsigned frame = 1; frame < 256; ++frame) {
    if ((frame & 0x40) != 0) {
      classes[frame] = kBit6;
    } else {
      classes[frame] = (frame & 0x80) != 0 ? kBinary : kPlain;
    }
  }
  return classes;
}();
static_assert(kFrameClasses[0x00] == kHoleless && kFrameClasses[0x9A] == kBinary &&
              kFrameClasses[0x3F] == kPlain && kFrameClasses[0xC0] == kBit6);

// The bytes of a plain ASCII text file: printable characters, tab, line
// feed, form feed and carriage return.
constexpr std::array<bool, 256> kPrintable = [] {
  std::array<bool, 256> printable{};
  for (unsigned byte = 0x20; byte < 0x7F; ++byte) printable[byte] = true;
  printable['\t'] = printable['\n'] = printable['\f'] = printable['\r'] = true;
  return printable;
}();

struct FrameShares {
  std::array<std::uint64_t, 4> of_class{};
  std::uint64_t printable = 0;
  std::uint64_t frames = 0;

  std::uint64_t holes() const { return frames - of_class[kHoleless]; }
  // Whether count is at least, or at most, percent of the frames with holes.
  bool share(std::uint64_t count, std::uint64_t percent) const {
    return 100 * count >= percent * holes();
  }
  bool at_most(std::uint64_t count, std::uint64_t percent) const {
    return 100 * count <= percent * holes();
  }
};

FrameShares count_frames(std::string_view frames) {
  FrameShares shares;
  for (const char frame : frames) {
    const auto byte = static_cast<unsigned char>(frame);
    ++shares.of_class[kFrameClasses[byte]];
    shares.printable += kPrintable[byte] ? 1 : 0;
  }
  shares.frames = frames.size();
  return shares;
}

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

struct ReaderView {
  Evidence evidence = Evidence::kNone;
  std::uint64_t faults = 0;
  std::uint64_t words = 0;
};

ReaderView read_from_start(std::string_view tape, bool whole) {
  ReadInPairs seen;
  ProgramReader reader(seen);
  reader.write(tape);
  if (whole) {
    reader.close();
  } else {
    // The reader holds a read-in part's jmp until what follows says what
    // it is: for the start of a tape, as if blank tape followed.
    reader.write(std::string_view("\0", 1));
  }
  ReaderView view{Evidence::kNone, seen.faults, reader.counts().words};
  // Until the jmp, the words stored are the read-in part's.
  const std::uint64_t pairs =
      seen.read_in.complete ? seen.read_in.words : reader.counts().loaded_words;
  // A dio, a word and a jmp turn up by chance once in a few hundred text
  // tapes; two clean pairs before the jmp, or eight, hardly ever.
  if (seen.read_in_faults == 0 && (seen.read_in.complete || !whole)) {
    if ((pairs >= 2 && seen.read_in.complete) || pairs >= kCleanPairs) {
      view.evidence = Evidence::kStrong;
    } else if (pairs == 1 && seen.read_in.complete) {
      view.evidence = Evidence::kWeak;
    }
    return view;
  }
  if (seen.read_in_faults <= 1 && pairs >= kCleanPairs) view.evidence = Evidence::kStrong;
  return view;
}

// A program's marks wherever they are on the tape, whatever came before:
// binary frames are taken three at a time at each of the three phases, so
// that frames lost or gained before a stretch leave it whole in one of
// them.
struct ProgramSigns {
  std::uint64_t pairs_in_a_row = 0;  // the longest run of dio words, a pair apart
  bool jmp_after = false;            // and a jmp ends that run
  // How many of that run's last pairs before the jmp store each just after
  // the one before.
  std::uint64_t in_order_before_jmp = 0;
  std::uint64_t good_blocks = 0;  // dio A, dio B, B - A words and their checksum

  // Enough that chance would hardly make it: in a long stretch of random
  // frames a few dio words a pair apart and a jmp after them turn up by
  // chance, but not with their addresses in order.
  bool strong() const {
    return pairs_in_a_row >= kCleanPairs || good_blocks > 0 ||
           (jmp_after && pairs_in_a_row >= 2 && in_order_before_jmp >= 2);
  }
};

void look_for_pairs(const std::vector<std::uint32_t>& words, ProgramSigns& signs) {
  // The run of dio words ending two words back, for even and odd places,
  // and of those the last that store each just after the one before.
  std::array<std::uint64_t, 2> run{};
  std::array<std::uint64_t, 2> in_order{};
  std::array<std::uint32_t, 2> next{};
  for (std::size_t k = 0; k < words.size(); ++k) {
    std::uint64_t& here = run[k % 2];
    std::uint64_t& ordered = in_order[k % 2];
    if (is_jmp(words[k]) && here > 0 && here >= signs.pairs_in_a_row) {
      signs.pairs_in_a_row = here;
      signs.jmp_after = true;
      signs.in_order_before_jmp = ordered;
    }
    if (is_dio(words[k])) {
      const std::uint32_t address = words[k] & kAddressMask;
      ordered = here > 0 && address == next[k % 2] ? ordered + 1 : 1;
      next[k % 2] = (address + 1) & kAddressMask;
      ++here;
    } else {
      here = 0;
      ordered = 0;
    }
    if (here > signs.pairs_in_a_row) {
      signs.pairs_in_a_row = here;
      signs.jmp_after = false;
    }
  }
}

// Each block's sum from the sums of the words before it, so every place a
// block could start is tried at the cost of one subtraction.
void look_for_blocks(const std::vector<std::uint32_t>& words, std::vector<std::uint32_t>& sums,
                     ProgramSigns& signs) {
  sums.assign(words.size() + 1, 0);
  for (std::size_t k = 0; k < words.size(); ++k) sums[k + 1] = (sums[k] + words[k]) % kOnesModulus;
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (!is_dio(words[i]) || !is_dio(words[i + 1])) continue;
    const std::uint32_t first = words[i] & kAddressMask;
    const std::uint32_t end = words[i + 1] & kAddressMask;
    if (end <= first) continue;
    const std::size_t checksum = i + 2 + (end - first);
    if (checksum >= words.size()) continue;
    const std::uint32_t sum = (sums[checksum] + kOnesModulus - sums[i]) % kOnesModulus;
    if (sum == words[checksum] % kOnesModulus) ++signs.good_blocks;
  }
}

ProgramSigns look_for_a_program(std::string_view frames) {
  std::vector<unsigned char> bits;
  bits.reserve(frames.size());
  for (const char frame : frames) {
    const auto byte = static_cast<unsigned char>(frame);
    if ((byte & 0x80) != 0) bits.push_back(byte & 077);
  }
  ProgramSigns signs;
  std::vector<std::uint32_t> words;
  std::vector<std::uint32_t> sums;
  words.reserve(bits.size() / 3);
  for (std::size_t phase = 0; phase < 3; ++phase) {
    words.clear();
    for (std::size_t k = phase; k + 2 < bits.size(); k += 3)
      words.push_back(std::uint32_t{bits[k]} << 12 | std::uint32_t{bits[k + 1]} << 6 | bits[k + 2]);
    look_for_pairs(words, signs);
    look_for_blocks(words, sums, signs);
  }
  return signs;
}

// Everything the judgement weighs.
struct Looks {
  FrameShares frames;
  DecoderCounts text;
  ReaderView reader;
  ProgramSigns signs;
  bool whole = true;
  std::uint64_t judged_frames = 0;

  std::uint64_t characters() const { return text.characters + text.shift_frames; }
  std::uint64_t dropped() const {
    return text.bad_parity_frames + text.bit6_frames + text.no_character_frames;
  }
  bool reads_as_text() const { return frames.share(characters(), kTextPercent); }
  bool frames_of_text() const {
    return frames.share(characters(), kWornTextPercent) &&
           frames.share(frames.of_class[kPlain], kTextPlainPercent) &&
           frames.at_most(frames.of_class[kBit6], kTextBit6Percent);
  }
  bool binary() const { return frames.share(frames.of_class[kBinary], kBinaryPercent); }
  bool all_printable() const { return frames.printable == frames.frames; }
};

Looks look_at(std::string_view frames, bool whole) {
  Looks looks;
  looks.whole = whole;
  looks.judged_frames = frames.size();
  // A title punched in the leader is a picture, not text gone bad.
  const TextTitle title =
      text_title(reinterpret_cast<const unsigned char*>(frames.data()), frames.size());
  const std::string_view text = frames.substr(title.end);
  looks.frames = count_frames(text);
  Discard nowhere;
  Decoder decoder(nowhere);
  decoder.write(text);
  looks.text = decoder.counts();
  looks.reader = read_from_start(frames, whole);
  looks.signs = look_for_a_program(frames);
  return looks;
}

struct Verdict {
  TapeKind kind;
  Certainty certainty;
  bool cut_short = false;  // a program's start, then the end of the tape
};

Verdict as_program(const Looks& looks) {
  const bool strong = looks.reader.evidence == Evidence::kStrong || looks.signs.strong();
  if (looks.reader.faults == 0) {
    return {TapeKind::kProgram, strong ? Certainty::kSure : Certainty::kLikely};
  }
  return {TapeKind::kDamagedProgram, strong ? Certainty::kLikely : Certainty::kGuess};
}

Verdict decide(const Looks& looks) {
  const Evidence start = looks.reader.evidence;
  // A text tape whose start happens to read as pairs gives itself away by
  // faults further on.
  if (start == Evidence::kStrong ||
      (start == Evidence::kWeak && (!looks.reads_as_text() || looks.reader.faults == 0))) {
    return as_program(looks);
  }
  if (looks.characters() > 0 && looks.dropped() == 0) return {TapeKind::kText, Certainty::kSure};
  if (looks.signs.strong()) return {TapeKind::kDamagedProgram, Certainty::kLikely};
  if (looks.all_printable()) {
    return {TapeKind::kAscii, looks.whole ? Certainty::kSure : Certainty::kLikely};
  }
  if (looks.reads_as_text() || looks.frames_of_text()) {
    return {TapeKind::kDamagedText, Certainty::kLikely};
  }
  // A start of a read-in part and then the end: a tape cut short.
  if (looks.whole && looks.binary() && looks.signs.pairs_in_a_row >= 2) {
    return {TapeKind::kDamagedProgram, Certainty::kGuess, true};
  }
  return {TapeKind::kOther, Certainty::kCannotTell};
}

// printf into a string; std::to_string would bring its table of digits
// into a shared library's exports.
template <class... Values>
std::string format(const char* pattern, Values... values) {
  std::array<char, 160> text{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the patterns are this file's own
  (void)std::snprintf(text.data(), text.size(), pattern, values...);
  return text.data();
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
  return format("%llu %s", static_cast<unsigned long long>(count), count == 1 ? one : many);
}

// "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string program_evidence(const Looks& looks, bool cut_short) {
  if (cut_short) {
    return format("the only %llu words before the tape ends, which begin a read-in part",
                  static_cast<unsigned long long>(looks.reader.words));
  }
  std::vector<std::string> items;
  const ProgramSigns& signs = looks.signs;
  if (signs.pairs_in_a_row > 0) {
    items.push_back(counted(signs.pairs_in_a_row, "read-in pair", "read-in pairs in a row"));
    if (signs.jmp_after)
      items.emplace_back(signs.pairs_in_a_row == 1 ? "a jmp after it" : "a jmp after them");
  }
  if (signs.good_blocks > 0) {
    items.push_back(
        counted(signs.good_blocks, "block whose checksum matches", "blocks whose checksums match"));
  }
  // The faults are the report's to count: how the reader takes them up
  // again after one is its own affair, not the judgement's.
  return listed(items);
}

std::string evidence(const Looks& looks, const Verdict& verdict) {
  std::string text;
  switch (verdict.kind) {
    case TapeKind::kProgram:
    case TapeKind::kDamagedProgram: text = program_evidence(looks, verdict.cut_short); break;
    case TapeKind::kText:
    case TapeKind::kDamagedText:
      text = format("%llu of %llu frames with holes read as characters",
                    static_cast<unsigned long long>(looks.characters()),
                    static_cast<unsigned long long>(looks.frames.holes()));
      break;
    case TapeKind::kAscii:
      return looks.whole ? std::string("its bytes, all printable ASCII")
                         : format("its first %llu bytes, all printable ASCII",
                                  static_cast<unsigned long long>(looks.judged_frames));
    case TapeKind::kEmpty:
    case TapeKind::kBlank:
    case TapeKind::kOther: return "";
  }
  // The judgement rests on a stretch of the tape, which the rest may belie.
  if (!looks.whole) {
    text += format(" in the %llu frames from its first hole",
                   static_cast<unsigned long long>(looks.judged_frames));
  }
  return text;
}

std::string looks_like(const Looks& looks) {
  if (looks.binary()) return "binary frames, as a program's are, but no program's words";
  if (looks.frames.share(looks.frames.printable, kPrintablePercent)) {
    return "mostly ASCII text, but not all of it printable";
  }
  return "binary or random bytes";
}

std::string otherwise(TapeKind kind) {
  switch (kind) {
    case TapeKind::kProgram:
    case TapeKind::kDamagedProgram: return "--text reads it as text";
    case TapeKind::kText:
    case TapeKind::kDamagedText: return "--program reads it as a program";
    case TapeKind::kAscii: return "tapewise -f punches it";
    case TapeKind::kOther: return "--program reads it as a program, --text as text";
    case TapeKind::kEmpty:
    case TapeKind::kBlank: break;
  }
  return "";
}

TapeJudgement blank(std::uint64_t frames, bool whole) {
  TapeJudgement judgement;
  judgement.kind = TapeKind::kBlank;
  judgement.certainty = whole ? Certainty::kSure : Certainty::kLikely;
  judgement.what = describe(TapeKind::kBlank);
  judgement.evidence = whole ? std::string("its frames, none with a hole")
                             : format("its first %llu frames, none with a hole",
                                      static_cast<unsigned long long>(frames));
  judgement.leader_frames = frames;
  return judgement;
}

}  // namespace

TapeJudgement judge_tape(std::string_view tape, bool whole, std::uint64_t leader_frames) {
  TapeJudgement judgement;
  if (tape.empty() && leader_frames == 0) {
    judgement.what = describe(TapeKind::kEmpty);
    return judgement;
  }
  const std::size_t first = tape.find_first_not_of('\0');
  if (first == std::string_view::npos) return blank(leader_frames + tape.size(), whole);
  const std::string_view frames = tape.substr(first, kJudgedFrames);
  const bool judged_whole = whole && frames.size() == tape.size() - first;
  const Looks looks = look_at(frames, judged_whole);
  const Verdict verdict = decide(looks);
  judgement.kind = verdict.kind;
  judgement.certainty = verdict.certainty;
  judgement.what = verdict.kind == TapeKind::kOther
                       ? "neither a program nor FIO-DEC text: " + looks_like(looks)
                       : std::string(describe(verdict.kind));
  judgement.evidence = evidence(looks, verdict);
  judgement.otherwise = otherwise(verdict.kind);
  judgement.leader_frames = leader_frames + first;
  judgement.judged_frames = frames.size();
  return judgement;
}

TapeKind tape_kind(std::string_view tape, bool whole) {
  switch (const TapeKind kind = judge_tape(tape, whole).kind) {
    case TapeKind::kDamagedProgram: return TapeKind::kProgram;
    case TapeKind::kDamagedText: return TapeKind::kText;
    case TapeKind::kAscii: return TapeKind::kOther;
    default: return kind;
  }
}

std::string_view describe(TapeKind kind) noexcept {
  switch (kind) {
    case TapeKind::kEmpty: return "an empty file";
    case TapeKind::kBlank: return "blank tape";
    case TapeKind::kProgram: return "a program tape";
    case TapeKind::kText: return "a FIO-DEC text tape";
    case TapeKind::kOther: return "neither a program nor FIO-DEC text: binary or random bytes";
    case TapeKind::kDamagedProgram: return "a damaged program tape";
    case TapeKind::kDamagedText: return "a damaged FIO-DEC text tape";
    case TapeKind::kAscii: return "an ASCII text file";
  }
  return "";
}

std::string_view describe(Certainty certainty) noexcept {
  switch (certainty) {
    case Certainty::kSure: return "sure";
    case Certainty::kLikely: return "likely";
    case Certainty::kGuess: return "a guess";
    case Certainty::kCannotTell: return "cannot tell";
  }
  return "";
}

std::string describe(const TapeJudgement& judgement) {
  std::string text(describe(judgement.certainty));
  if (!judgement.evidence.empty()) text += ", from " + judgement.evidence;
  if (!judgement.otherwise.empty()) text += "; " + judgement.otherwise;
  return text;
}

}  // namespace tapewise
