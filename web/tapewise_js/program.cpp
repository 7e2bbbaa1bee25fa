// Program tapes as tapewise.js calls them: what a tape loads, read whole or
// in pieces; each word as an instruction; what each frame is to the reader,
// for a picture of the tape; what a tape looks like, and its kind judged;
// and program tapes punched from memory, a tape that loads itself among
// them; and a tape's program, or memory, as MACRO source. Plain C functions
// over numbers and pointers into the module's memory, which
// web/tapewise_js/tapewise_api.js wraps in objects, Uint8Arrays and Errors.
//
// Parts, faults and counts go to JavaScript as doubles, in the order of
// their fields' names, which are the C++ members' own; kinds go as numbers
// that name ids, which stay as they are from one version to the next.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/loader_tape.h"
#include "tapewise/names.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"

namespace tapewise::web {
namespace {

template <class Struct>
struct Field {
  const char* name;
  double (*value)(const Struct&);
};

// The part's fields, the kind as the number of its id in kPartKindNames, a
// flag as 0 or 1, and a jump that is missing as -1.
constexpr std::array<Field<ProgramPart>, 14> kPartFields = {{
    {"kind", [](const ProgramPart& p) { return static_cast<double>(p.kind); }},
    {"number", [](const ProgramPart& p) { return static_cast<double>(p.number); }},
    {"program", [](const ProgramPart& p) { return static_cast<double>(p.program); }},
    {"first_frame", [](const ProgramPart& p) { return static_cast<double>(p.first_frame); }},
    {"end_frame", [](const ProgramPart& p) { return static_cast<double>(p.end_frame); }},
    {"words", [](const ProgramPart& p) { return static_cast<double>(p.words); }},
    {"first_address", [](const ProgramPart& p) { return static_cast<double>(p.first_address); }},
    {"last_address", [](const ProgramPart& p) { return static_cast<double>(p.last_address); }},
    {"checksum_punched",
     [](const ProgramPart& p) { return static_cast<double>(p.checksum_punched); }},
    {"checksum_computed",
     [](const ProgramPart& p) { return static_cast<double>(p.checksum_computed); }},
    {"checksum_frame", [](const ProgramPart& p) { return static_cast<double>(p.checksum_frame); }},
    {"checksum_good", [](const ProgramPart& p) { return p.checksum_good() ? 1.0 : 0.0; }},
    {"complete", [](const ProgramPart& p) { return p.complete ? 1.0 : 0.0; }},
    {"jump", [](const ProgramPart& p) { return p.jump ? static_cast<double>(*p.jump) : -1.0; }},
}};

constexpr std::array<Field<ProgramFault>, 8> kFaultFields = {{
    {"kind", [](const ProgramFault& f) { return static_cast<double>(f.kind); }},
    {"frame", [](const ProgramFault& f) { return static_cast<double>(f.frame); }},
    {"part_kind", [](const ProgramFault& f) { return static_cast<double>(f.part_kind); }},
    {"part", [](const ProgramFault& f) { return static_cast<double>(f.part); }},
    {"word", [](const ProgramFault& f) { return static_cast<double>(f.word); }},
    {"expected", [](const ProgramFault& f) { return static_cast<double>(f.expected); }},
    {"count", [](const ProgramFault& f) { return static_cast<double>(f.count); }},
    {"in_step_frame", [](const ProgramFault& f) { return static_cast<double>(f.in_step_frame); }},
}};

template <class Kind, std::size_t N>
const char* id_or_null(const std::array<KindName<Kind>, N>& names, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < N ? names[static_cast<std::size_t>(i)].id
                                                   : nullptr;
}
template <class Named, std::size_t N>
const char* name_or_null(const std::array<Named, N>& fields, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < N ? fields[static_cast<std::size_t>(i)].name
                                                   : nullptr;
}
template <class Struct, std::size_t N>
void put(const std::array<Field<Struct>, N>& fields, const Struct& from, std::vector<double>& to) {
  for (const auto& field : fields) to.push_back(field.value(from));
}
void put(const ProgramCounts& from, std::vector<double>& to) {
  for (const auto& field : kProgramCountFields)
    to.push_back(static_cast<double>(from.*field.member));
}

}  // namespace

// A ProgramReader with the parts and faults it has found since they were
// last taken, each fault with its line of words.
class ProgramStream final : public ProgramListener {
 public:
  explicit ProgramStream(unsigned field) : reader(*this, field) {}
  void part(const ProgramPart& part) override { put(kPartFields, part, parts); }
  void fault(const ProgramFault& fault) override {
    put(kFaultFields, fault, faults);
    texts.push_back(describe(fault));
  }
  void take() {
    parts.clear();
    faults.clear();
    texts.clear();
  }

  std::vector<double> parts;
  std::vector<double> faults;
  std::vector<std::string> texts;
  std::vector<double> counts;
  ProgramReader reader;
};

// Bytes made by a punch, or why they could not be.
struct Made {
  std::string bytes;
  std::string error;
};

namespace {

ProgramMemory memory_of(const std::uint32_t* addresses, const std::uint32_t* words,
                        std::size_t size) {
  ProgramMemory memory;
  for (std::size_t i = 0; i < size; ++i) memory.load(addresses[i], words[i]);
  return memory;
}

template <class Punch>
Made* made_by(Punch punch) {
  auto* made = new Made();
  try {
    made->bytes = punch();
  } catch (const std::exception& error) {
    made->bytes.clear();
    made->error = error.what();
    if (made->error.empty()) made->error = "the punch failed";
  }
  return made;
}

std::string_view text_of(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

// The last judgement of a tape's kind, which the calls after it read.
TapeJudgement judged;
std::string judged_line;

}  // namespace
}  // namespace tapewise::web

using tapewise::web::Made;
using tapewise::web::ProgramStream;

extern "C" {

// The names of the fields, counts and kinds, null past the last.
EMSCRIPTEN_KEEPALIVE const char* tw_program_part_field(int i) {
  return tapewise::web::name_or_null(tapewise::web::kPartFields, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_fault_field(int i) {
  return tapewise::web::name_or_null(tapewise::web::kFaultFields, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_count_name(int i) {
  return tapewise::web::name_or_null(tapewise::kProgramCountFields, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_part_kind(int i) {
  return tapewise::web::id_or_null(tapewise::kPartKindNames, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_fault_kind(int i) {
  return tapewise::web::id_or_null(tapewise::kFaultKindNames, i);
}

EMSCRIPTEN_KEEPALIVE ProgramStream* tw_program_new(int field) {
  return new ProgramStream(static_cast<unsigned>(field));
}
// 1 while no fault has been found, 0 after, -1 when the module's memory
// ran out.
EMSCRIPTEN_KEEPALIVE int tw_program_write(ProgramStream* stream, const unsigned char* bytes,
                                          std::size_t size) {
  try {
    return stream->reader.write(bytes, size) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE int tw_program_close(ProgramStream* stream) {
  try {
    return stream->reader.close() ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
// The parts and faults found since the last tw_program_take, as doubles,
// one field after another in the order of their names.
EMSCRIPTEN_KEEPALIVE int tw_program_part_count(ProgramStream* stream) {
  return static_cast<int>(stream->parts.size() / tapewise::web::kPartFields.size());
}
EMSCRIPTEN_KEEPALIVE const double* tw_program_parts(ProgramStream* stream) {
  return stream->parts.data();
}
EMSCRIPTEN_KEEPALIVE int tw_program_fault_count(ProgramStream* stream) {
  return static_cast<int>(stream->texts.size());
}
EMSCRIPTEN_KEEPALIVE const double* tw_program_faults(ProgramStream* stream) {
  return stream->faults.data();
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_fault_text(ProgramStream* stream, int i) {
  return stream->texts[static_cast<std::size_t>(i)].c_str();
}
EMSCRIPTEN_KEEPALIVE void tw_program_take(ProgramStream* stream) { stream->take(); }

// The start with the field added, or -1 before a jmp is read.
EMSCRIPTEN_KEEPALIVE double tw_program_start(ProgramStream* stream) {
  const auto start = stream->reader.start();
  return start ? static_cast<double>(*start) : -1.0;
}
// After close, the start once the program's jmp was read after its
// blocks, or -1 where the tape ends before it.
EMSCRIPTEN_KEEPALIVE double tw_program_known_start(ProgramStream* stream) {
  const auto start = stream->reader.known_start();
  return start ? static_cast<double>(*start) : -1.0;
}
EMSCRIPTEN_KEEPALIVE const double* tw_program_counts(ProgramStream* stream) {
  stream->counts.clear();
  tapewise::web::put(stream->reader.counts(), stream->counts);
  return stream->counts.data();
}
// The addresses loaded, ascending and with the field added, and their
// words: as many as tw_program_memory_size says.
EMSCRIPTEN_KEEPALIVE int tw_program_memory_size(ProgramStream* stream) {
  return static_cast<int>(stream->reader.memory().size());
}
EMSCRIPTEN_KEEPALIVE void tw_program_memory(ProgramStream* stream, std::uint32_t* addresses,
                                            std::uint32_t* words) {
  const tapewise::ProgramMemory& memory = stream->reader.memory();
  std::size_t n = 0;
  for (std::uint32_t address = 0; address < tapewise::kFieldWords; ++address) {
    if (!memory.loaded(address)) continue;
    addresses[n] = memory.base() + address;
    words[n++] = memory.word(address);
  }
}
EMSCRIPTEN_KEEPALIVE void tw_program_free(ProgramStream* stream) { delete stream; }

// For each frame of a whole tape: its meaning (a number naming one of
// tw_program_frame_meaning_id's), its place among its word's three frames
// (0, 1, 2, or 255 for a frame of no word), its six bits, its word, and the
// address the word stores at or names, with the field added.
EMSCRIPTEN_KEEPALIVE int tw_program_frames(const unsigned char* tape, std::size_t size, int field,
                                           unsigned char* meaning, unsigned char* place,
                                           unsigned char* bits, std::uint32_t* word,
                                           std::uint32_t* address) {
  try {
    tapewise::program_frames(tape, size, static_cast<unsigned>(field), meaning, place, bits, word,
                             address);
    return 1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_frame_meaning_id(int i) {
  return tapewise::program_frame_meaning_id(i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_program_frame_meaning_label(int i) {
  return tapewise::program_frame_meaning_label(i);
}

// The word as an instruction, as the simulator shows it: good until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* tw_instruction(std::uint32_t word) {
  static std::string shown;
  shown = tapewise::instruction(word);
  return shown.c_str();
}

// What a tape looks like, as the number of its id, and the ids and the
// library's words for them.
EMSCRIPTEN_KEEPALIVE int tw_tape_kind(const unsigned char* tape, std::size_t size, int whole) {
  return static_cast<int>(tapewise::tape_kind(tapewise::web::text_of(tape, size), whole != 0));
}
EMSCRIPTEN_KEEPALIVE const char* tw_tape_kind_id(int i) {
  return tapewise::web::id_or_null(tapewise::kTapeKindNames, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_tape_kind_text(int i) {
  if (tw_tape_kind_id(i) == nullptr) return nullptr;
  return tapewise::describe(static_cast<tapewise::TapeKind>(i)).data();
}
EMSCRIPTEN_KEEPALIVE const char* tw_certainty_id(int i) {
  return tapewise::web::id_or_null(tapewise::kCertaintyNames, i);
}
EMSCRIPTEN_KEEPALIVE const char* tw_certainty_text(int i) {
  if (tw_certainty_id(i) == nullptr) return nullptr;
  return tapewise::describe(static_cast<tapewise::Certainty>(i)).data();
}

// The judgement of a tape's kind, as the number of the kind's id; its
// certainty, words and frames after it, good until the next judgement.
// The blank frames the caller passed over come as a double, as counts do.
EMSCRIPTEN_KEEPALIVE int tw_judge_tape(const unsigned char* tape, std::size_t size, int whole,
                                       double leader_frames) {
  try {
    tapewise::web::judged = tapewise::judge_tape(tapewise::web::text_of(tape, size), whole != 0,
                                                 static_cast<std::uint64_t>(leader_frames));
    tapewise::web::judged_line = describe(tapewise::web::judged);
    return static_cast<int>(tapewise::web::judged.kind);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE int tw_judged_certainty() {
  return static_cast<int>(tapewise::web::judged.certainty);
}
EMSCRIPTEN_KEEPALIVE int tw_judged_reading() {
  return static_cast<int>(tapewise::web::judged.reading());
}
EMSCRIPTEN_KEEPALIVE const char* tw_judged_what() { return tapewise::web::judged.what.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tw_judged_evidence() {
  return tapewise::web::judged.evidence.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_judged_otherwise() {
  return tapewise::web::judged.otherwise.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tw_judged_line() { return tapewise::web::judged_line.c_str(); }
EMSCRIPTEN_KEEPALIVE double tw_judged_leader_frames() {
  return static_cast<double>(tapewise::web::judged.leader_frames);
}
EMSCRIPTEN_KEEPALIVE double tw_judged_frames() {
  return static_cast<double>(tapewise::web::judged.judged_frames);
}

// The punches, over memory given as addresses (their low 12 bits) and
// words: the tape made, or the reason it could not be.
EMSCRIPTEN_KEEPALIVE Made* tw_punch_read_in(const std::uint32_t* addresses,
                                            const std::uint32_t* words, std::size_t size,
                                            std::uint32_t start, double leader, double trailer) {
  return tapewise::web::made_by([&] {
    return tapewise::punch_read_in(tapewise::web::memory_of(addresses, words, size), start,
                                   static_cast<std::size_t>(leader),
                                   static_cast<std::size_t>(trailer));
  });
}
EMSCRIPTEN_KEEPALIVE Made* tw_punch_blocks(const unsigned char* read_in, std::size_t read_in_size,
                                           const std::uint32_t* addresses,
                                           const std::uint32_t* words, std::size_t size,
                                           std::uint32_t start, double block_words,
                                           double trailer) {
  return tapewise::web::made_by([&] {
    return tapewise::punch_blocks(tapewise::web::text_of(read_in, read_in_size),
                                  tapewise::web::memory_of(addresses, words, size), start,
                                  static_cast<std::size_t>(block_words),
                                  static_cast<std::size_t>(trailer));
  });
}
// The tape that loads itself: tapewise's loader in the read-in part, then
// the blocks.
EMSCRIPTEN_KEEPALIVE Made* tw_punch_loader_tape(const std::uint32_t* addresses,
                                                const std::uint32_t* words, std::size_t size,
                                                std::uint32_t start, double leader,
                                                double trailer) {
  return tapewise::web::made_by([&] {
    return tapewise::punch_loader_tape(tapewise::web::memory_of(addresses, words, size), start,
                                       static_cast<std::size_t>(leader),
                                       static_cast<std::size_t>(trailer));
  });
}
EMSCRIPTEN_KEEPALIVE double tw_tape_leader_default() {
  return static_cast<double>(tapewise::kTapeLeader);
}
EMSCRIPTEN_KEEPALIVE double tw_tape_trailer_default() {
  return static_cast<double>(tapewise::kTapeTrailer);
}
EMSCRIPTEN_KEEPALIVE Made* tw_mend_checksums(const unsigned char* tape, std::size_t size) {
  return tapewise::web::made_by(
      [&] { return tapewise::mend_checksums(tapewise::web::text_of(tape, size)); });
}
// The program of a tape as MACRO source, its name (for the title and the
// header) in UTF-8 after it; and the source of memory, under a title, with
// a start of -1 for none.
EMSCRIPTEN_KEEPALIVE Made* tw_program_source(const unsigned char* tape, std::size_t size,
                                             const unsigned char* name, std::size_t name_size,
                                             int field) {
  return tapewise::web::made_by([&] {
    return tapewise::program_source(tapewise::web::text_of(tape, size),
                                    tapewise::web::text_of(name, name_size),
                                    static_cast<unsigned>(field));
  });
}
EMSCRIPTEN_KEEPALIVE Made* tw_memory_source(const std::uint32_t* addresses,
                                            const std::uint32_t* words, std::size_t size,
                                            double start, const unsigned char* title,
                                            std::size_t title_size) {
  return tapewise::web::made_by([&] {
    std::optional<std::uint32_t> from;
    if (start >= 0) from = static_cast<std::uint32_t>(start);
    return tapewise::memory_source(tapewise::web::memory_of(addresses, words, size), from,
                                   tapewise::web::text_of(title, title_size));
  });
}
// Memory a line an address, as tapewise-report --memory prints it, or
// --disassemble where instructions is not 0.
EMSCRIPTEN_KEEPALIVE Made* tw_memory_lines(const std::uint32_t* addresses,
                                           const std::uint32_t* words, std::size_t size,
                                           unsigned field, int instructions) {
  return tapewise::web::made_by([&] {
    tapewise::ProgramMemory memory(field);
    for (std::size_t i = 0; i < size; ++i) memory.load(addresses[i], words[i]);
    return tapewise::memory_lines(memory, instructions != 0 ? tapewise::MemoryLines::kInstructions
                                                            : tapewise::MemoryLines::kWords);
  });
}
EMSCRIPTEN_KEEPALIVE double tw_block_words_default() {
  return static_cast<double>(tapewise::kBlockWordsDefault);
}
EMSCRIPTEN_KEEPALIVE const unsigned char* tw_made_data(const Made* made) {
  return reinterpret_cast<const unsigned char*>(made->bytes.data());
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_made_size(const Made* made) { return made->bytes.size(); }
// Null when the punch went well.
EMSCRIPTEN_KEEPALIVE const char* tw_made_error(const Made* made) {
  return made->error.empty() ? nullptr : made->error.c_str();
}
EMSCRIPTEN_KEEPALIVE void tw_made_free(Made* made) { delete made; }

}  // extern "C"
