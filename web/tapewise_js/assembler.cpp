// The assembler as tapewise.js calls it: PDP-1 MACRO source, or a memory
// listing, into memory, and the tape that loads itself. The files come in
// one buffer (web/tapewise_js/assembler.js packs it); what the assembly
// made goes back as JSON, which the JavaScript side parses, and the tape
// as bytes.
#include "tapewise/assembler.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "tapewise/loader_tape.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_report.h"

namespace tapewise::web {

// An assembly, as JSON, and its tape or why there is none.
struct Assembled {
  std::string json;
  std::string tape;
  std::string tape_error;
};

namespace {

// A text as a JSON string, written by the library as the report's are.
void put_string(std::string& json, const std::string& text) { json += json_string(text); }

void put_number(std::string& json, const std::optional<std::uint32_t>& number) {
  json += number ? std::to_string(*number) : "null";
}

const char* kind_name(AssemblySymbolKind kind) {
  switch (kind) {
    case AssemblySymbolKind::kTag: return "tag";
    case AssemblySymbolKind::kParameter: return "parameter";
    case AssemblySymbolKind::kVariable: return "variable";
    case AssemblySymbolKind::kMacro: return "macro";
  }
  return "tag";
}

void put_memory(std::string& json, const ProgramMemory& memory) {
  std::string addresses;
  std::string words;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!memory.loaded(address)) continue;
    if (!addresses.empty()) {
      addresses += ',';
      words += ',';
    }
    addresses += std::to_string(address);
    words += std::to_string(memory.word(address));
  }
  json += R"("memory":{"addresses":[)" + addresses + R"(],"words":[)" + words + "]}";
}

void put_symbols(std::string& json, const std::vector<AssemblySymbol>& symbols) {
  json += R"("symbols":[)";
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (i > 0) json += ',';
    json += R"({"name":)";
    put_string(json, symbols[i].name);
    json += R"(,"value":)" + std::to_string(symbols[i].value) + R"(,"kind":")" +
            kind_name(symbols[i].kind) + "\"}";
  }
  json += ']';
}

void put_listing(std::string& json, const std::vector<AssemblyListingLine>& listing) {
  json += R"("listing":[)";
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const AssemblyListingLine& line = listing[i];
    if (i > 0) json += ',';
    json += R"({"file":)";
    put_string(json, line.file);
    json += R"(,"line":)" + std::to_string(line.line) + R"(,"location":)";
    put_number(json, line.location);
    json += R"(,"word":)";
    put_number(json, line.word);
    json += R"(,"text":)";
    put_string(json, line.text);
    json += '}';
  }
  json += ']';
}

void put_messages(std::string& json, const std::vector<AssemblyMessage>& messages) {
  json += R"("messages":[)";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const AssemblyMessage& message = messages[i];
    if (i > 0) json += ',';
    json += R"({"severity":")";
    json += message.severity == AssemblySeverity::kError ? "error" : "warning";
    json += R"(","file":)";
    put_string(json, message.file);
    json += R"(,"line":)" + std::to_string(message.line) + R"(,"column":)" +
            std::to_string(message.column) + R"(,"text":)";
    put_string(json, message.text);
    json += R"(,"formatted":)";
    put_string(json, message.formatted());
    json += '}';
  }
  json += ']';
}

// The files: their count, then a name's and a text's size for each (32
// bits each), then the names and texts, one after the other.
std::vector<AssemblySource> sources_of(const unsigned char* given, std::size_t size) {
  std::vector<AssemblySource> sources;
  if (size < 4) return sources;
  std::uint32_t count = 0;
  std::memcpy(&count, given, 4);
  std::size_t at = 4 + std::size_t{8} * count;
  for (std::uint32_t i = 0; i < count && at <= size; ++i) {
    std::uint32_t name_size = 0;
    std::uint32_t text_size = 0;
    std::memcpy(&name_size, given + 4 + std::size_t{8} * i, 4);
    std::memcpy(&text_size, given + 8 + std::size_t{8} * i, 4);
    if (at + name_size + text_size > size) break;
    const char* bytes = reinterpret_cast<const char*>(given + at);
    sources.push_back({std::string(bytes, name_size), std::string(bytes + name_size, text_size)});
    at += name_size + text_size;
  }
  return sources;
}

Assembled* assembled(const Assembly& assembly) {
  auto* made = new Assembled();
  std::string& json = made->json;
  json = R"({"ok":)";
  json += assembly.ok() ? "true" : "false";
  json += R"(,"start":)";
  put_number(json, assembly.start);
  json += ',';
  put_memory(json, assembly.memory);
  json += ',';
  put_symbols(json, assembly.symbols);
  json += ',';
  put_listing(json, assembly.listing);
  json += ',';
  put_messages(json, assembly.messages);
  json += '}';
  if (!assembly.ok()) {
    made->tape_error = "the source has errors";
  } else if (!assembly.start) {
    made->tape_error = "the source gives no start";
  } else {
    try {
      made->tape = punch_loader_tape(assembly.memory, *assembly.start);
    } catch (const std::exception& error) {
      made->tape_error = error.what();
    }
  }
  return made;
}

}  // namespace
}  // namespace tapewise::web

using tapewise::web::Assembled;

extern "C" {

// memory_listing: 1 to read the files as memory listings instead of source.
EMSCRIPTEN_KEEPALIVE Assembled* tw_assemble(const unsigned char* given, std::size_t size,
                                            int memory_listing) {
  const std::vector<tapewise::AssemblySource> sources = tapewise::web::sources_of(given, size);
  return tapewise::web::assembled(memory_listing != 0 ? tapewise::read_memory_listing(sources)
                                                      : tapewise::assemble(sources));
}
EMSCRIPTEN_KEEPALIVE const char* tw_assembled_json(const Assembled* made) {
  return made->json.c_str();
}
EMSCRIPTEN_KEEPALIVE const unsigned char* tw_assembled_tape(const Assembled* made) {
  return reinterpret_cast<const unsigned char*>(made->tape.data());
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_assembled_tape_size(const Assembled* made) {
  return made->tape.size();
}
// Null when there is a tape.
EMSCRIPTEN_KEEPALIVE const char* tw_assembled_tape_error(const Assembled* made) {
  return made->tape_error.empty() ? nullptr : made->tape_error.c_str();
}
EMSCRIPTEN_KEEPALIVE void tw_assembled_free(Assembled* made) { delete made; }

}  // extern "C"
