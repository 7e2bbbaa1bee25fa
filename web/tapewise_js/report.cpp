// What tapewise-report says of a tape, as tapewise.js calls it: the tape in
// the module's memory, and the library's JSON object of its report back
// (web/tapewise_js/report.js parses it), the same object tapewise-report
// --json writes, but for its file.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "tapewise/program_tape.h"
#include "tapewise/tape_report.h"

extern "C" {

// read_as is 0 for the kind judged, 1 to read the tape as a program, 2 as
// text. The JSON, to be given back with tw_reported_free, or null where the
// module's memory ran out.
EMSCRIPTEN_KEEPALIVE std::string* tw_report_tape(const unsigned char* tape, std::size_t size,
                                                 int read_as, int field) {
  try {
    tapewise::TapeReportOptions options;
    if (read_as == 1) options.read_as = tapewise::TapeKind::kProgram;
    if (read_as == 2) options.read_as = tapewise::TapeKind::kText;
    options.field = static_cast<unsigned>(field);
    const std::string_view bytes(reinterpret_cast<const char*>(tape), size);
    return new std::string(tapewise::tape_report_json(tapewise::report_tape(bytes, options)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
EMSCRIPTEN_KEEPALIVE const char* tw_reported_json(const std::string* json) { return json->c_str(); }
EMSCRIPTEN_KEEPALIVE void tw_reported_free(std::string* json) { delete json; }

}  // extern "C"
