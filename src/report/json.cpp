// A tape's report as one JSON object on one line, a line for each tape in
// a catalogue (JSON Lines): the report's lines under their own names, the
// repeated ones as arrays, and the hashes that find equal tapes and equal
// programs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/decimal.h"
#include "tapewise/names.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_report.h"

namespace tapewise {
namespace {

using report::decimal;

// The length of the valid UTF-8 sequence at text[i], or 0 where the byte
// there begins none: overlong forms, surrogates and code points past
// U+10FFFF are not valid.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  // The second byte has a range of its own: low and high start as the plain continuation range and
  // are narrowed below for the lead bytes that need it.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the second byte's range
  // C0 and C1 are left out because a two-byte form starting with them could only spell a code
  // point below 0x80.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    // E0 9F BF would spell U+07FF, which fits in two bytes, so after E0 the second byte starts at
    // A0, which is U+0800.
    if (first == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate, so after ED the second byte stops at 9F.
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // This has to come before the reads below, since byte() does not check its index. A sequence cut
  // off by the end of the text counts as invalid.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void append_code_unit(std::string& out, unsigned value) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u00";
  out.push_back(kDigits[(value >> 4) & 0xF]);
  out.push_back(kDigits[value & 0xF]);
}

// The fields of one object, written one after another: kept whole, or
// handed out a piece at a time where a long one is wanted in pieces.
class Object {
 public:
  // The receiver is borrowed, not owned, and must outlive the object. A null one keeps the whole
  // object in text_ for close() to return.
  explicit Object(JsonPieces* out = nullptr) : out_(out) { text_.push_back('{'); }

  void string(std::string_view name, std::string_view value) {
    key(name);
    text_ += json_string(value);
  }
  void string_or_null(std::string_view name, const std::optional<std::string>& value) {
    if (value) {
      string(name, *value);
    } else {
      null(name);
    }
  }
  void number(std::string_view name, std::uint64_t value) {
    key(name);
    text_ += decimal(value);
  }
  void number_or_null(std::string_view name, std::optional<std::uint64_t> value) {
    key(name);
    text_ += value ? decimal(*value) : std::string("null");
  }
  void boolean(std::string_view name, bool value) {
    key(name);
    text_ += value ? "true" : "false";
  }
  void null(std::string_view name) {
    key(name);
    text_ += "null";
  }
  // An array of the items, each written by write().
  template <class Items, class Write>
  void array(std::string_view name, const Items& items, Write write) {
    key(name);
    text_.push_back('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) text_.push_back(',');
      first = false;
      text_ += write(item);
      // The size is tested after an item is added, so a piece may be longer than kPiece and may
      // end in the middle of an array. Pieces make valid JSON only when joined in order. Fields
      // outside arrays never trigger a put and wait for the next array item or for close().
      if (out_ != nullptr && text_.size() >= kPiece) {
        out_->put(text_);
        text_.clear();
      }
    }
    text_.push_back(']');
  }

  // The object, or what is left of it where it went out in pieces.
  std::string close() && {
    text_.push_back('}');
    // The text is moved out, which is why close() can be called only on an object being given up.
    if (out_ == nullptr) return std::move(text_);
    // The remainder goes out whatever its size, and the empty string returned tells the caller
    // nothing more.
    out_->put(text_);
    return {};
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{64} << 10;

  // Each field begins here, so the commas between fields are decided in one place.
  void key(std::string_view name) {
    if (!first_) text_.push_back(',');
    first_ = false;
    text_ += json_string(name);
    text_.push_back(':');
  }

  JsonPieces* out_;
  std::string text_;
  // Kept apart from text_, which is emptied when a piece goes out and so cannot tell whether a
  // field has been written.
  bool first_ = true;
};

// The part is built without a receiver, so it comes back whole and array() decides when it goes
// out.
std::string part_json(const ProgramPart& part) {
  Object object;
  object.string("text", describe(part));
  // Programs count from 0 in the part and from 1 in the report, as in describe().
  object.number("program", part.program + 1);
  object.string("kind", kind_id(part.kind));
  object.number("number", part.number);
  object.number("first_frame", part.first_frame);
  // end_frame is one past the last frame: frames 10 up to 20 give 19. A part with no frames, 10 up
  // to 10, gives 10 rather than a frame before its first.
  object.number("last_frame",
                part.end_frame > part.first_frame ? part.end_frame - 1 : part.end_frame);
  object.number("words", part.words);
  // A part without words has no addresses, so both are null instead of a number that could be
  // taken for one.
  const bool loads = part.words > 0;
  object.number_or_null("first_address",
                        loads ? std::optional<std::uint64_t>(part.first_address) : std::nullopt);
  object.number_or_null("last_address",
                        loads ? std::optional<std::uint64_t>(part.last_address) : std::nullopt);
  // Checksums are given only for a block read to its end. A read-in part or a block cut short gets
  // null, just as describe() leaves them out.
  const bool summed = part.kind == PartKind::kBlock && part.complete;
  object.number_or_null(
      "checksum_punched",
      summed ? std::optional<std::uint64_t>(part.checksum_punched) : std::nullopt);
  object.number_or_null(
      "checksum_computed",
      summed ? std::optional<std::uint64_t>(part.checksum_computed) : std::nullopt);
  object.number_or_null("jump",
                        part.jump ? std::optional<std::uint64_t>(*part.jump) : std::nullopt);
  object.boolean("complete", part.complete);
  return std::move(object).close();
}

std::string fault_json(const ProgramFault& fault) {
  Object object;
  object.number("frame", fault.frame);
  object.string("kind", kind_id(fault.kind));
  object.string("part_kind", kind_id(fault.part_kind));
  object.number("part", fault.part);
  object.string("text", describe(fault));
  return std::move(object).close();
}

void program_fields(Object& object, const TapeReport& report) {
  // Each field spans 4096 words, so field 1 starts at 4096, which is 10000 in octal.
  const std::uint32_t base = static_cast<std::uint32_t>(report.field) << 12;
  object.string("field", octal(base) + "-" + octal(base + kAddressMask));
  // The reporter fills these two lists only when keep_parts_and_faults is set; otherwise both
  // arrays are written empty.
  object.array("parts", report.parts, part_json);
  object.array("faults", report.faults, fault_json);
  object.string("start", report.start);
  // Null where the start is not known; "start" then says why in words.
  object.number_or_null("start_address", report.start_address
                                             ? std::optional<std::uint64_t>(*report.start_address)
                                             : std::nullopt);
  for (const auto& field : count_fields<ProgramCounts>()) {
    // The arrays above stand for the counts of the same names.
    if (field.member == &ProgramCounts::parts || field.member == &ProgramCounts::faults) continue;
    object.number(field.name, report.program_counts.*field.member);
  }
}

void text_fields(Object& object, const TapeReport& report) {
  object.string("leader", report.leader);
  object.string("text", report.text);
  for (const auto& field : count_fields<TextTapeCounts>())
    object.number(field.name, report.text_counts.*field.member);
  // Both fields are written for each trouble, even as an empty array and 0, whereas the report's
  // lines leave out a zero remainder. With 12 frames counted and 10 kept, the array holds 10 and
  // the second field is 2.
  for (const TextTrouble& trouble : report.troubles) {
    object.array(trouble.one, trouble.frames, [](std::uint64_t frame) { return decimal(frame); });
    object.number(trouble.more, trouble.more_frames);
  }
}

// The object, with "file" first where there is a file, whole or handed to
// out in pieces.
std::string report_json(const TapeReport& report, const std::string_view* file, JsonPieces* out) {
  Object object(out);
  // A null pointer means no field at all, while an empty name is still written as an empty string.
  if (file != nullptr) object.string("file", *file);
  object.number("bytes", report.bytes);
  object.string("sha256", report.sha256);
  object.string("kind", kind_id(report.kind));
  object.string("tape", report.tape);
  object.string_or_null("judged", report.judged);
  // The judged kind may differ from the kind the tape was read as, so the choice of fields follows
  // reading, not kind.
  const bool read = report.reading == TapeKind::kProgram || report.reading == TapeKind::kText;
  if (read) object.string("numbers", report.numbers);
  if (report.reading == TapeKind::kProgram) {
    program_fields(object, report);
  } else if (report.reading == TapeKind::kText) {
    text_fields(object, report);
  } else {
    object.number("input_frames", report.input_frames);
  }
  if (read) object.string("result", report.result);
  if (report.reading == TapeKind::kProgram) {
    object.string("memory_sha256", report.memory_sha256);
    object.number("program_words", report.program_words);
    object.string("load", load_command(report.load));
  } else {
    // The same three names are written for a tape that is not read as a program, so a consumer
    // finds them in each report.
    object.null("memory_sha256");
    object.null("program_words");
    object.null("load");
  }
  return std::move(object).close();
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  // The loop does not advance by itself, because a step takes one byte or a whole UTF-8 sequence.
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      if (const std::size_t length = utf8_length(text, i); length > 0) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        append_code_unit(out, byte);
        ++i;
      }
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      // Escaping line ends keeps the object on one line even where a file name contains one.
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // JSON demands escapes below 0x20; 0x7F is escaped as well, though JSON would allow it
        // raw.
        if (byte < 0x20 || byte == 0x7F) {
          append_code_unit(out, byte);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
    ++i;
  }
  out.push_back('"');
  return out;
}

JsonPieces::~JsonPieces() = default;

std::string tape_report_json(const TapeReport& report, std::string_view file) {
  // The address of the parameter is enough here, as it is used only until report_json returns.
  return report_json(report, &file, nullptr);
}

std::string tape_report_json(const TapeReport& report) {
  return report_json(report, nullptr, nullptr);
}

void tape_report_json(const TapeReport& report, std::string_view file, JsonPieces& out) {
  // The returned string is empty when there is a receiver, so it is dropped.
  report_json(report, &file, &out);
}

std::string tape_error_json(std::string_view file, std::string_view error) {
  Object object;
  object.string("file", file);
  object.string("error", error);
  return std::move(object).close();
}

}  // namespace tapewise
