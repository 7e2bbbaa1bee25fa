// Tape to text, on any frames at all.
//
// The fuzz data ends with the parameters (where to cut the tape, how often
// to double it, where the Sink gives up); the rest is the tape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kernel/kernels.h"
#include "tapewise/frame_reader.h"
#include "text_tape/decoder.h"

namespace tapewise::fuzz {
namespace {

// The tape read as a text tape, in pieces ending at the cuts: the counts
// and places are what a FrameReader told the tape's title says of each
// frame, and the stretches add up to the tape.
void check_text_tape(const std::string& tape, const std::vector<std::size_t>& cuts) {
  const auto* frames = reinterpret_cast<const unsigned char*>(tape.data());
  FrameReader frame_reader(text_title(frames, tape.size()));
  std::vector<unsigned char> meanings(tape.size());
  frame_reader.read(frames, tape.size(), meanings.data(), nullptr, nullptr, nullptr, nullptr);
  std::array<std::uint64_t, kTextMeanings> of{};
  std::array<std::vector<std::uint64_t>, kTextMeanings> first;
  for (std::size_t i = 0; i < tape.size(); ++i) {
    ++of[meanings[i]];
    if (first[meanings[i]].size() < TextTapeReader::kFramesKept) first[meanings[i]].push_back(i);
  }
  TextTapeReader reader;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    reader.write(frames + start, cut - start);
    start = cut;
  }
  reader.write(frames + start, tape.size() - start);
  reader.close();
  const auto at = [&](TextMeaning meaning) { return of[static_cast<std::size_t>(meaning)]; };
  const TextTapeCounts c = reader.counts();
  FUZZ_CHECK(c.input_frames == tape.size());
  FUZZ_CHECK(c.leader_frames + c.text_frames + c.trailer_frames + c.after_closing_frames ==
             c.input_frames);
  FUZZ_CHECK(c.title_frames == at(TextMeaning::kLeaderTitle));
  FUZZ_CHECK(c.leader_frames == at(TextMeaning::kLeader) + c.title_frames);
  FUZZ_CHECK(c.trailer_frames == at(TextMeaning::kTrailer));
  FUZZ_CHECK(c.after_closing_frames == at(TextMeaning::kAfterClosing));
  FUZZ_CHECK(c.closing_frames == at(TextMeaning::kClosing));
  FUZZ_CHECK(c.bad_parity_frames == at(TextMeaning::kBadParity));
  FUZZ_CHECK(c.bit6_frames == at(TextMeaning::kBit6));
  FUZZ_CHECK(c.no_character_frames == at(TextMeaning::kNoCharacter));
  FUZZ_CHECK(c.blank_frames == at(TextMeaning::kBlank));
  for (const TextMeaning kept : {TextMeaning::kBadParity, TextMeaning::kBit6,
                                 TextMeaning::kNoCharacter, TextMeaning::kAfterClosing}) {
    FUZZ_CHECK(reader.first_frames(kept) == first[static_cast<std::size_t>(kept)]);
  }
}

void check(FuzzedDataProvider& data) {
  const Drawn drawn(data);
  const std::string& tape = drawn.input;

  // Whatever a kernel does inside, it writes what decode_step gives a frame
  // at a time, however the tape arrives.
  const std::string text = reference_decode(tape);
  check_every_kernel([](const Kernel& kernel) { return decoding(kernel); }, drawn, text);

  // Only characters that have a code come out, so the text survives being
  // punched and read again, with "@" for the closing frame.
  for (const char c : text) FUZZ_CHECK(has_code(static_cast<unsigned char>(c)));
  FUZZ_CHECK(reference_decode(reference_encode(text)) == text + "@");

  check_text_tape(tape, drawn.cuts.in(tape.size()));
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
