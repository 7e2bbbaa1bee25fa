// Two tapes compared, as tapewise.js calls it: both tapes in one buffer of
// the module's memory, and what compare_tapes() made of them back as JSON
// (web/tapewise_js/comparison.js parses it), with kinds as their ids and
// the lines tapewise-compare prints.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "tapewise/names.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_comparison.h"
#include "tapewise/tape_report.h"

namespace tapewise::web {
namespace {

// A text as a JSON string, written by the library as the report's are.
void put_string(std::string& json, std::string_view text) { json += json_string(text); }

// Puts the comma between members by looking at the last character written: after '{' or '[' the
// key is the first and gets none, after anything else a comma goes in. A text value ends in its
// closing quote, so a brace inside the text can't be mistaken for an opening one. json must
// already hold a character, as back() has no meaning on an empty string.
void put_key(std::string& json, std::string_view key) {
  if (json.back() != '{' && json.back() != '[') json += ',';
  put_string(json, key);
  json += ':';
}

// The digits are written in full for all 64 bits; a JavaScript number holds them exactly only up
// to 2^53.
void put_number(std::string& json, std::string_view key, std::uint64_t number) {
  put_key(json, key);
  json += std::to_string(number);
}

// A missing value becomes null, which keeps it apart from a real 0.
void put_optional(std::string& json, std::string_view key, const std::optional<std::uint32_t>& n) {
  put_key(json, key);
  json += n ? std::to_string(*n) : "null";
}

void put_flag(std::string& json, std::string_view key, bool flag) {
  put_key(json, key);
  json += flag ? "true" : "false";
}

// The key and the text both go through put_string, so quotes or line ends in the text can't break
// the JSON.
void put_text(std::string& json, std::string_view key, std::string_view text) {
  put_key(json, key);
  put_string(json, text);
}

// Writes one nested object, once for each tape. It ends in '}', so the caller's next put_key adds
// the comma by itself.
void put_program(std::string& json, std::string_view key, const ComparedProgram& program) {
  put_key(json, key);
  json += '{';
  put_number(json, "words", program.words);
  put_number(json, "loaderWords", program.loader_words);
  put_optional(json, "start", program.start);
  put_flag(json, "startKnown", program.start_known);
  put_flag(json, "damaged", program.damaged());
  put_key(json, "onlyHere");
  json += '[';
  for (const AddressRange& range : program.only_here) {
    // Elements have no key, so they place their own comma: the last character is '[' only before
    // the first one, and '}' after each. Two ranges, 1 to 2 and 5 to 5, give
    // [{"first":1,"last":2},{"first":5,"last":5}].
    if (json.back() != '[') json += ',';
    json += '{';
    put_number(json, "first", range.first);
    put_number(json, "last", range.last);
    json += '}';
  }
  json += ']';
  put_key(json, "faults");
  json += '[';
  for (const ProgramFault& fault : program.faults) {
    if (json.back() != '[') json += ',';
    json += '{';
    put_text(json, "kind", kind_id(fault.kind));
    put_number(json, "frame", fault.frame);
    put_text(json, "text", describe(fault));
    json += '}';
  }
  // Closes the faults array and then the program's object.
  json += "]}";
}

// The two names go only into the closing "text" member; the other members come from the comparison
// alone.
std::string comparison_json(const TapeComparison& comparison, std::string_view name_a,
                            std::string_view name_b) {
  // The opening brace has to be there before the first put_key, which reads the last character.
  std::string json = "{";
  // The enum's value is the index, so the id tables must keep the order of their enums.
  put_text(json, "kind", kComparisonKindIds[static_cast<std::size_t>(comparison.kind)]);
  put_text(json, "readAs", kComparedAsIds[static_cast<std::size_t>(comparison.read_as)]);
  put_flag(json, "same", comparison.same);
  put_flag(json, "unsure", comparison.unsure());
  put_text(json, "kindA", kind_id(comparison.kind_a));
  put_text(json, "kindB", kind_id(comparison.kind_b));
  put_number(json, "field", comparison.field);
  put_program(json, "programA", comparison.program_a);
  put_program(json, "programB", comparison.program_b);
  put_key(json, "words");
  json += '[';
  for (const WordDifference& word : comparison.words) {
    if (json.back() != '[') json += ',';
    json += '{';
    put_number(json, "address", word.address);
    // Either word may be null, where that tape has none at the address.
    put_optional(json, "wordA", word.word_a);
    put_optional(json, "wordB", word.word_b);
    put_text(json, "instructionA", word.instruction_a);
    put_text(json, "instructionB", word.instruction_b);
    json += '}';
  }
  json += ']';
  put_text(json, "textDiff", comparison.text_diff);
  put_flag(json, "coarse", comparison.coarse);
  put_key(json, "frames");
  json += '[';
  for (const FrameDifference& frame : comparison.frames) {
    if (json.back() != '[') json += ',';
    json += '{';
    put_number(json, "frame", frame.frame);
    put_number(json, "frameA", frame.frame_a);
    put_number(json, "frameB", frame.frame_b);
    json += '}';
  }
  json += ']';
  put_number(json, "moreFrames", comparison.more_frames);
  put_number(json, "framesInA", comparison.frames_in_a);
  put_number(json, "framesInB", comparison.frames_in_b);
  put_text(json, "text", describe(comparison, name_a, name_b));
  json += '}';
  return json;
}

}  // namespace
}  // namespace tapewise::web

extern "C" {

// The tapes one after the other in given, the first size_a bytes A's, and
// after them the two names; read_as is ComparedAs's value. The JSON, to be
// given back with tw_compared_free, or null where the module's memory ran
// out.
EMSCRIPTEN_KEEPALIVE std::string* tw_compare_tapes(const unsigned char* given, std::size_t size_a,
                                                   std::size_t size_b, std::size_t name_a_size,
                                                   std::size_t name_b_size, int read_as,
                                                   int field) {
  // One view over all four pieces, with nothing copied. With sizes 100, 80, 5 and 6 it is 191
  // bytes long: A is at 0, B at 100, A's name at 180 and B's at 185.
  const std::string_view bytes(reinterpret_cast<const char*>(given),
                               size_a + size_b + name_a_size + name_b_size);
  // Covers the comparison, the JSON and the string that holds it, so running out of memory at any
  // of these gives null.
  try {
    tapewise::ComparisonOptions options;
    options.read_as = static_cast<tapewise::ComparedAs>(read_as);
    options.field = static_cast<unsigned>(field);
    const tapewise::TapeComparison comparison =
        tapewise::compare_tapes(bytes.substr(0, size_a), bytes.substr(size_a, size_b), options);
    // The string lives on the heap because the caller reads it after this call has returned.
    return new std::string(
        tapewise::web::comparison_json(comparison, bytes.substr(size_a + size_b, name_a_size),
                                       bytes.substr(size_a + size_b + name_a_size, name_b_size)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// The pointer is into the string itself, so it must be read before tw_compared_free, and json must
// not be null.
EMSCRIPTEN_KEEPALIVE const char* tw_compared_json(const std::string* json) { return json->c_str(); }
// A null pointer is accepted and does nothing.
EMSCRIPTEN_KEEPALIVE void tw_compared_free(std::string* json) { delete json; }

}  // extern "C"
