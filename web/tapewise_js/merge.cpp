// Several reads of one tape merged, as tapewise.js calls it: the reads one
// after another in one buffer of the module's memory, their sizes in
// another, and what merge_reads() made of them back as the merged tape's
// bytes and the places as JSON (web/tapewise_js/merge.js parses it), with
// kinds as their ids and each place's line as tapewise-merge prints it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/tape_merge.h"

namespace tapewise::web {
namespace {

struct Merged {
  std::string tape;
  std::string json;
};

void put_key(std::string& json, std::string_view key) {
  if (json.back() != '{' && json.back() != '[') json += ',';
  json += '"';
  json += key;
  json += "\":";
}

void put_number(std::string& json, std::string_view key, std::uint64_t number) {
  put_key(json, key);
  json += std::to_string(number);
}

// An id or a place's line: neither holds a quote, a backslash or a control
// character.
void put_text(std::string& json, std::string_view key, std::string_view text) {
  put_key(json, key);
  json += '"';
  json += text;
  json += '"';
}

// Frames as an array of numbers, which merge.js makes a Uint8Array.
void put_frames(std::string& json, std::string_view key, std::string_view frames) {
  put_key(json, key);
  json += '[';
  for (const char frame : frames) {
    if (json.back() != '[') json += ',';
    json += std::to_string(static_cast<unsigned char>(frame));
  }
  json += ']';
}

void put_place(std::string& json, const MergePlace& place) {
  json += '{';
  put_text(json, "region", kMergeRegionIds[static_cast<std::size_t>(place.region)]);
  put_number(json, "frame", place.frame);
  put_key(json, "reads");
  json += '[';
  for (const ReadAtPlace& read : place.reads) {
    if (json.back() != '[') json += ',';
    json += '{';
    put_text(json, "has", kReadHasIds[static_cast<std::size_t>(read.has)]);
    put_frames(json, "frames", read.frames);
    json += '}';
  }
  json += ']';
  put_frames(json, "taken", place.taken);
  put_text(json, "decision", kMergeDecisionIds[static_cast<std::size_t>(place.decision)]);
  put_number(json, "agreeing", place.agreeing);
  put_number(json, "voting", place.voting);
  put_number(json, "block", place.block);
  put_number(json, "program", place.program);
  put_number(json, "chosenRead", place.chosen_read);
  put_text(json, "text", describe(place));
  json += '}';
}

std::string merged_json(const MergedTape& merged) {
  std::string json = "{";
  put_number(json, "undecided", merged.undecided);
  put_number(json, "reference", merged.reference);
  put_key(json, "places");
  json += '[';
  for (const MergePlace& place : merged.places) {
    if (json.back() != '[') json += ',';
    put_place(json, place);
  }
  json += "]}";
  return json;
}

}  // namespace
}  // namespace tapewise::web

extern "C" {

// The reads one after another in given, count of them, the size of each in
// sizes. The merged tape and the JSON of its places, to be given back with
// tw_merged_free, or null where the module's memory ran out.
EMSCRIPTEN_KEEPALIVE tapewise::web::Merged* tw_merge_reads(const unsigned char* given,
                                                           const std::uint32_t* sizes,
                                                           std::size_t count) {
  try {
    std::vector<std::string_view> reads;
    reads.reserve(count);
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
      reads.emplace_back(reinterpret_cast<const char*>(given) + at, sizes[k]);
      at += sizes[k];
    }
    tapewise::MergedTape merged = tapewise::merge_reads(reads.data(), reads.size());
    auto* result = new tapewise::web::Merged{std::move(merged.tape), {}};
    result->json = tapewise::web::merged_json(merged);
    return result;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
EMSCRIPTEN_KEEPALIVE const unsigned char* tw_merged_tape(const tapewise::web::Merged* merged) {
  return reinterpret_cast<const unsigned char*>(merged->tape.data());
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_merged_tape_size(const tapewise::web::Merged* merged) {
  return merged->tape.size();
}
EMSCRIPTEN_KEEPALIVE const char* tw_merged_json(const tapewise::web::Merged* merged) {
  return merged->json.c_str();
}
EMSCRIPTEN_KEEPALIVE void tw_merged_free(tapewise::web::Merged* merged) { delete merged; }

}  // extern "C"
