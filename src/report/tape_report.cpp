// What tapewise-report says of a tape: its kind judged from its start, then
// the tape read to its end as that kind, each line of the report told as
// soon as it is known, and the facts kept for the JSON object.
#include "tapewise/tape_report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_of_tape.h"
#include "report/decimal.h"
#include "tapewise/frame_reader.h"
#include "tapewise/names.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"
#include "tapewise/sha256.h"

namespace tapewise {
namespace {

using report::decimal;

constexpr std::string_view kNumbers =
    "decimal; addresses, words and checksums in octal; frames count from 0";

std::string frames_text(std::uint64_t first, std::uint64_t end) {
  return "frames " + decimal(first) + "-" + decimal(end - 1);
}

// A judgement that a tape is intact, blank or empty, and sure of it, goes
// without saying; any other says how sure it is and what reads the tape
// otherwise.
bool says_more(const TapeJudgement& judgement) {
  switch (judgement.kind) {
    case TapeKind::kProgram:
    case TapeKind::kText:
    case TapeKind::kBlank:
    case TapeKind::kEmpty: return judgement.certainty != Certainty::kSure;
    default: return true;
  }
}

// The text tape's troubles, each with the meaning of the frames it counts,
// in the order of the report's lines.
struct Trouble {
  std::uint64_t TextTapeCounts::*count;
  TextMeaning meaning;
  const char* one;
  const char* more;
};
constexpr std::array<Trouble, 4> kTroubles{{
    {&TextTapeCounts::bad_parity_frames, TextMeaning::kBadParity, "bad_parity_frame",
     "bad_parity_frames_more"},
    {&TextTapeCounts::bit6_frames, TextMeaning::kBit6, "bit6_frame", "bit6_frames_more"},
    {&TextTapeCounts::no_character_frames, TextMeaning::kNoCharacter, "no_character_frame",
     "no_character_frames_more"},
    {&TextTapeCounts::after_closing_frames, TextMeaning::kAfterClosing, "after_closing_frame",
     "after_closing_frames_more"},
}};

// Blank frames to feed for a leader passed over.
constexpr std::array<unsigned char, 4096> kBlank{};

void put_address_bytes(std::string& form, std::uint32_t value) {
  form.push_back(static_cast<char>((value >> 16) & 0xFF));
  form.push_back(static_cast<char>((value >> 8) & 0xFF));
  form.push_back(static_cast<char>(value & 0xFF));
}

}  // namespace

std::string describe(const ProgramPart& part) {
  std::string text;
  // The parts of another program that the tape goes on with are named as
  // its own.
  if (part.program > 0) text = "program " + decimal(part.program + 1) + ", ";
  if (part.kind == PartKind::kReadIn) {
    text += "read-in: ";
  } else {
    text += "block " + decimal(part.number) + ": ";
  }
  text += "frames " + decimal(part.first_frame) + "-" +
          decimal(part.end_frame > part.first_frame ? part.end_frame - 1 : part.end_frame);
  text += ", " + decimal(part.words) + (part.words == 1 ? " word" : " words");
  if (part.words > 0 && part.first_address == part.last_address) {
    text += ", address " + octal(part.first_address);
  } else if (part.words > 0) {
    text += ", addresses " + octal(part.first_address) + "-" + octal(part.last_address);
  }
  if (part.kind == PartKind::kBlock && part.complete) {
    text += ", checksum " + octal(part.checksum_punched, kWordDigits) + " punched, " +
            octal(part.checksum_computed, kWordDigits) + " computed";
  }
  if (part.jump) text += ", jmp " + octal(*part.jump);
  if (!part.complete) text += ", cut short";
  return text;
}

const char* load_command(LoadCommand command) noexcept {
  switch (command) {
    case LoadCommand::kLoad: return "load";
    case LoadCommand::kLoadBlocks: return "load -b";
    case LoadCommand::kNone: break;
  }
  return nullptr;
}

std::string memory_sha256_form(const ProgramMemory& program) {
  std::string form;
  form.reserve(6 * program.size());
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!program.loaded(address)) continue;
    put_address_bytes(form, address);
    put_address_bytes(form, program.word(address));
  }
  return form;
}

TapeReportLines::~TapeReportLines() = default;

namespace {

// The reporter's listener and state. (In this file alone, so that nothing
// of it is exported, as a class inside TapeReporter would be.)
class Reporting final : public ProgramListener {
 public:
  Reporting(TapeReportOptions options, TapeReportLines* lines) : options_(options), lines_(lines) {
    report_.field = options.field;
    // A kind asked for needs no judgement, so nothing is held.
    if (options_.read_as) begin(false);
  }
  Reporting(const Reporting&) = delete;
  Reporting& operator=(const Reporting&) = delete;

  void write(const unsigned char* bytes, std::size_t size) {
    if (closed_) return;
    report_.bytes += size;
    if (options_.hashes) hash_.write(bytes, size);
    if (begun_) {
      feed(bytes, size);
      return;
    }
    if (held_.empty()) {
      const unsigned char* hole =
          std::find_if(bytes, bytes + size, [](unsigned char frame) { return frame != 0; });
      leader_ += static_cast<std::uint64_t>(hole - bytes);
      size -= static_cast<std::size_t>(hole - bytes);
      bytes = hole;
    }
    held_.insert(held_.end(), bytes, bytes + size);
    if (held_.size() >= kJudgedFrames) begin(false);
  }

  void close() {
    if (closed_) return;
    if (!begun_) begin(true);
    closed_ = true;
    if (options_.hashes) report_.sha256 = hex_digest(hash_.digest());
    if (program_) {
      close_program();
    } else if (text_) {
      close_text();
    } else {
      report_.input_frames = report_.bytes;
      count_line("input_frames", report_.input_frames);
      report_.good = report_.kind == TapeKind::kBlank || report_.kind == TapeKind::kEmpty;
    }
  }

  const TapeReport& report() const noexcept { return report_; }

  // The program reader's listener.
  void part(const ProgramPart& part) override {
    program_of_tape_.part(part);
    another_program_ = another_program_ || part.program > 0;
    if (part.kind == PartKind::kReadIn) {
      loader_jump_ = part.jump;
      loader_read_on_ = false;
    } else {
      loader_read_on_ = true;
    }
    if (lines_ != nullptr) lines_->line(describe(part));
    if (options_.keep_parts_and_faults) report_.parts.push_back(part);
  }

  void fault(const ProgramFault& fault) override {
    last_fault_ = fault;
    if (lines_ != nullptr) {
      // A tape may have a fault for every few words: the line is made in
      // a buffer kept from one to the next.
      line_.assign("fault: ").append(describe(fault));
      lines_->line(line_);
    }
    if (options_.keep_parts_and_faults) report_.faults.push_back(fault);
  }

 private:
  void line(std::string_view text) {
    if (lines_ != nullptr) lines_->line(text);
  }
  void line(std::string_view key, std::string_view value) {
    if (lines_ == nullptr) return;
    line_.assign(key).append(": ").append(value);
    lines_->line(line_);
  }
  void count_line(std::string_view key, std::uint64_t value) { line(key, decimal(value)); }

  // The kind is known: the head of the report, then the frames held.
  void begin(bool whole) {
    begun_ = true;
    if (options_.read_as) {
      report_.kind = *options_.read_as;
      report_.reading = *options_.read_as;
      report_.tape = "read as " + std::string(describe(report_.kind)) + ", as --" +
                     (report_.kind == TapeKind::kText ? "text" : "program") + " asks";
    } else {
      const TapeJudgement judgement =
          judge_tape(std::string_view(reinterpret_cast<const char*>(held_.data()), held_.size()),
                     whole, leader_);
      report_.kind = judgement.kind;
      report_.reading = judgement.reading();
      report_.tape = judgement.what;
      if (says_more(judgement)) report_.judged = describe(judgement);
    }
    line("tape", report_.tape);
    if (report_.judged) line("judged", *report_.judged);
    if (report_.reading == TapeKind::kProgram || report_.reading == TapeKind::kText) {
      report_.numbers = kNumbers;
      line("numbers", kNumbers);
    }
    if (report_.reading == TapeKind::kProgram) {
      program_ = std::make_unique<ProgramReader>(*this, options_.field);
      const std::uint32_t base = program_->memory().base();
      line("field", octal(base) + "-" + octal(base + kAddressMask));
    } else if (report_.reading == TapeKind::kText) {
      text_ = std::make_unique<TextTapeReader>();
    }
    replay();
  }

  // The leader's blank frames, then the frames held, as they came.
  void replay() {
    for (std::uint64_t left = leader_; left > 0;) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlank.size()));
      feed(kBlank.data(), size);
      left -= size;
    }
    feed(held_.data(), held_.size());
    held_ = std::vector<unsigned char>();
  }

  void feed(const unsigned char* bytes, std::size_t size) {
    if (program_) {
      program_->write(bytes, size);
    } else if (text_) {
      text_->write(bytes, size);
    }
  }

  // Whether a jmp is the last read-in part's, which blocks followed: the
  // jmp that starts the loader.
  bool starts_loader(std::uint32_t jump) const { return loader_read_on_ && loader_jump_ == jump; }
  // Whether the last fault is a frame doubled in the jmp that, taken out,
  // reads as jumping to start.
  bool jmp_doubled(std::uint32_t start) const {
    return last_fault_ && last_fault_->kind == FaultKind::kFrameDoubled &&
           (last_fault_->word & 0770000) == 0600000 &&
           (start & 07777) == (last_fault_->word & 07777);
  }

  // Where the program starts, as far as the tape says.
  std::string start_text() const {
    if (const auto known = program_->known_start()) return octal(*known);
    const auto last = program_->start();
    if (!last) return "none: no jmp starts the program";
    if (jmp_doubled(*last))
      return "unknown: a frame of the program's jmp seems doubled; taken out, the jmp reads " +
             octal(*last);
    std::string text =
        "unknown: the tape ends before the program's jmp; the last jmp read, " + octal(*last) + ",";
    if (starts_loader(*last)) {
      text += " starts its loader";
    } else {
      text += another_program_ ? " is another program's" : " is among words passed over";
    }
    return text;
  }

  void close_program() {
    program_->close();
    report_.program_counts = program_->counts();
    report_.start = start_text();
    report_.start_address = program_->known_start();
    line("start", report_.start);
    // How the simulator loads it: the command that loads the words the
    // report reads.
    report_.load = program_of_tape_.has_blocks() ? LoadCommand::kLoadBlocks : LoadCommand::kLoad;
    line("load", load_command(report_.load));
    // The frames put in or taken out are counted only on a tape where a
    // word went out of step.
    for (const auto& field : count_fields<ProgramCounts>()) {
      const bool slips = field.member == &ProgramCounts::missing_frames ||
                         field.member == &ProgramCounts::stray_frames;
      const std::uint64_t count = report_.program_counts.*field.member;
      if (!slips || count > 0) count_line(field.name, count);
    }
    report_.good = report_.program_counts.faults == 0 && program_->start().has_value();
    report_.result = report_.good ? "intact" : "damaged";
    line("result", report_.result);
    if (options_.hashes) {
      const ProgramMemory program = program_of_tape_.program(program_->memory());
      report_.program_words = program.size();
      report_.memory_sha256 = sha256_hex(memory_sha256_form(program));
    }
  }

  std::string leader_text() const {
    const TextTapeCounts& counts = report_.text_counts;
    if (counts.leader_frames == 0) return "none";
    std::string text = frames_text(0, counts.leader_frames);
    const TextTitle title = text_->title();
    if (!title.empty())
      text += ", a title punched as a picture in " + frames_text(title.first, title.end);
    return text;
  }

  std::string text_text() const {
    const TextTapeCounts& counts = report_.text_counts;
    std::string text =
        counts.text_frames == 0
            ? std::string("none")
            : frames_text(counts.leader_frames, counts.leader_frames + counts.text_frames);
    if (text_->has_closing_frame()) {
      text += ", closing frame " + decimal(text_->closing_frame());
    } else {
      text += ", cut short: no closing frame";
    }
    return text;
  }

  void close_text() {
    text_->close();
    report_.text_counts = text_->counts();
    report_.leader = leader_text();
    report_.text = text_text();
    line("leader", report_.leader);
    line("text", report_.text);
    for (const auto& field : count_fields<TextTapeCounts>())
      count_line(field.name, report_.text_counts.*field.member);
    for (std::size_t i = 0; i < kTroubles.size(); ++i) {
      const Trouble& trouble = kTroubles[i];
      TextTrouble& kept = report_.troubles[i];
      kept.one = trouble.one;
      kept.more = trouble.more;
      kept.frames = text_->first_frames(trouble.meaning);
      for (const std::uint64_t frame : kept.frames) count_line(trouble.one, frame);
      const std::uint64_t total = report_.text_counts.*trouble.count;
      kept.more_frames = total > kept.frames.size() ? total - kept.frames.size() : 0;
      if (kept.more_frames > 0) count_line(trouble.more, kept.more_frames);
    }
    report_.good = text_->intact();
    report_.result = report_.good ? "intact" : text_->has_closing_frame() ? "damaged" : "cut short";
    line("result", report_.result);
  }

  TapeReportOptions options_;
  TapeReportLines* lines_;
  TapeReport report_;
  Sha256 hash_;
  // The tape's start, held until its kind is judged: the blank frames
  // before its first hole, counted, and the frames from there.
  std::uint64_t leader_ = 0;
  std::vector<unsigned char> held_;
  std::unique_ptr<ProgramReader> program_;
  std::unique_ptr<TextTapeReader> text_;
  ProgramOfTape program_of_tape_;
  std::optional<std::uint32_t> loader_jump_;
  bool loader_read_on_ = false;
  bool another_program_ = false;
  std::optional<ProgramFault> last_fault_;
  std::string line_;
  bool begun_ = false;
  bool closed_ = false;
};

}  // namespace

class TapeReporter::State {
 public:
  State(TapeReportOptions options, TapeReportLines* lines) : reporting(options, lines) {}
  Reporting reporting;
};

TapeReporter::TapeReporter(TapeReportOptions options, TapeReportLines* lines)
    : state_(std::make_unique<State>(options, lines)) {}
TapeReporter::TapeReporter(TapeReporter&& other) noexcept = default;
TapeReporter& TapeReporter::operator=(TapeReporter&& other) noexcept = default;
TapeReporter::~TapeReporter() = default;

void TapeReporter::write(const unsigned char* bytes, std::size_t size) {
  state_->reporting.write(bytes, size);
}
void TapeReporter::close() { state_->reporting.close(); }
const TapeReport& TapeReporter::report() const noexcept { return state_->reporting.report(); }

TapeReport report_tape(std::string_view tape, const TapeReportOptions& options) {
  TapeReporter reporter(options);
  reporter.write(tape);
  reporter.close();
  return reporter.report();
}

}  // namespace tapewise
