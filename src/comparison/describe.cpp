// A comparison in words, a line for each thing said, as tapewise-compare
// prints it: "key: value" as tapewise-report's lines are, so that a
// script can pick out the line it wants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "program_source/writer.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_comparison.h"

namespace tapewise {
namespace {

using source::decimal;

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void line(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append(": ").append(value).push_back('\n');
}

// The high four bits give the first digit and the low four the second: 0x9C is 9, then C.
std::string hex(unsigned char frame) { return {kHexDigits[frame >> 4], kHexDigits[frame & 0xF]}; }

std::string words_text(std::size_t words) {
  return decimal(words) + (words == 1 ? " word" : " words");
}

// "200100 LAC 100", the word once where the simulator shows it as octal,
// or "none".
std::string word_text(const std::optional<std::uint32_t>& word, const std::string& as_instruction) {
  // An empty word is an address this tape does not load; the instruction is then not looked at.
  if (!word) return "none";
  std::string text = octal(*word, kWordDigits);
  if (as_instruction != text) text += ' ' + as_instruction;
  return text;
}

std::string program_text(const ComparedProgram& program) {
  std::string text = words_text(program.words);
  if (program.loader_words > 0)
    text += ", and its loader's " + words_text(program.loader_words) + " left out";
  // Without a start there is nothing to be unsure of, so the text ends here.
  if (!program.start) return text + ", no start: no jmp after its last word";
  text += ", start " + octal(*program.start);
  if (!program.start_known)
    text += ", unsure: the tape ends, or its words fall out of step, before its last jmp";
  return text;
}

void describe_program_side(std::string& out, const ComparedProgram& program, char side) {
  // The side comes as a capital and the keys take it small: 'A' gives only_in_a and fault_a.
  const std::string suffix(1, static_cast<char>(side - 'A' + 'a'));
  for (const AddressRange& range : program.only_here) {
    std::string text = octal(range.first);
    if (range.last != range.first) text += '-' + octal(range.last);
    // Both ends belong to the range, hence the 1: octal 100-107 is 8 words, a decimal count beside
    // octal addresses.
    line(out, "only_in_" + suffix, text + ", " + words_text(range.last - range.first + 1));
  }
  for (const ProgramFault& fault : program.faults) line(out, "fault_" + suffix, describe(fault));
}

void describe_programs(std::string& out, const TapeComparison& comparison) {
  // The field's number stands above 12 bits of address: field 1 begins at 1 << 12, octal 10000.
  const std::uint32_t base = static_cast<std::uint32_t>(comparison.field) << 12;
  line(out, "compared",
       "the programs they load into field " + octal(base) + "-" + octal(base + kAddressMask) +
           ", and where they start; the loader that a read-in part loads to read the "
           "blocks is not the program, and is left out");
  line(out, "numbers", "decimal; addresses and words in octal; frames count from 0");
  line(out, "program_a", program_text(comparison.program_a));
  line(out, "program_b", program_text(comparison.program_b));
  // A word loaded by one tape alone shows here against "none", and again within a range of its
  // side's only_in lines below.
  for (const WordDifference& word : comparison.words) {
    line(out, "word",
         octal(word.address) + ": A " + word_text(word.word_a, word.instruction_a) + ", B " +
             word_text(word.word_b, word.instruction_b));
  }
  describe_program_side(out, comparison.program_a, 'A');
  describe_program_side(out, comparison.program_b, 'B');
}

void describe_texts(std::string& out, const TapeComparison& comparison, std::string_view name_a,
                    std::string_view name_b) {
  line(out, "compared", "their texts, as tapewise -a reads them");
  // Equal texts have an empty diff, so the headers would stand over nothing.
  if (comparison.same) return;
  out.append("--- ").append(name_a).push_back('\n');
  out.append("+++ ").append(name_b).push_back('\n');
  // The diff comes as hunks without names, hence the two headers above. It goes in as it stands,
  // not through line(), and ends in a line feed, so that a key after it begins a line of its own.
  out += comparison.text_diff;
  if (comparison.coarse) {
    line(out, "coarse",
         "the texts differ in too many places to find the fewest changes: one change takes "
         "out all that lies between the lines they begin and end with alike");
  }
}

void describe_frames(std::string& out, const TapeComparison& comparison) {
  line(out, "compared", "frame by frame, as the tapes are neither both programs nor both texts");
  line(out, "numbers", "decimal; frames count from 0, and are given in hex");
  line(out, "frames",
       decimal(comparison.frames_in_a) + " in A, " + decimal(comparison.frames_in_b) + " in B");
  // The list stops at the number of frames the comparison was told to keep; frames_more counts the
  // rest.
  for (const FrameDifference& frame : comparison.frames) {
    line(out, "frame",
         decimal(frame.frame) + ": A " + hex(frame.frame_a) + ", B " + hex(frame.frame_b));
  }
  if (comparison.more_frames > 0) line(out, "frames_more", decimal(comparison.more_frames));
  // As cmp says "EOF on A": the shorter tape is the longer one's start.
  if (comparison.frames.empty() && comparison.more_frames == 0 &&
      comparison.frames_in_a != comparison.frames_in_b) {
    // Here the tapes agree as far as the shorter one goes: with 3 frames in A and 5 in B, A is the
    // first 3 frames of B. An empty tape is the first 0 frames of the other.
    const bool a_shorter = comparison.frames_in_a < comparison.frames_in_b;
    const std::uint64_t shorter = a_shorter ? comparison.frames_in_a : comparison.frames_in_b;
    line(out, "prefix",
         std::string(a_shorter ? "A" : "B") + " is the first " + decimal(shorter) +
             (shorter == 1 ? " frame of " : " frames of ") + (a_shorter ? "B" : "A"));
  }
}

std::string tape_text(std::string_view name, TapeKind kind, ComparedAs read_as) {
  std::string text(name);
  text += ": ";
  // Where the caller chose the reading, the kind is what was asked for and not a finding, and the
  // words say so.
  if (read_as != ComparedAs::kJudged) text += "read as ";
  text += describe(kind);
  return text;
}

std::string result_text(const TapeComparison& comparison) {
  std::string text = comparison.same ? "same" : "different";
  if (!comparison.unsure()) return text;
  const bool a = comparison.program_a.damaged();
  const bool b = comparison.program_b.damaged();
  text += ", unsure: ";
  // The last choice names B without asking, so unsure() has to mean that at least one side is
  // damaged.
  text += a && b ? "A and B are damaged" : a ? "A is damaged" : "B is damaged";
  return text;
}

}  // namespace

std::string describe(const TapeComparison& comparison, std::string_view name_a,
                     std::string_view name_b) {
  std::string out;
  line(out, "a", tape_text(name_a, comparison.kind_a, comparison.read_as));
  line(out, "b", tape_text(name_b, comparison.kind_b, comparison.read_as));
  // compare_tapes fills in the results of one kind of comparison, so the branch taken must be the
  // one that reads them.
  switch (comparison.kind) {
    case ComparisonKind::kPrograms: describe_programs(out, comparison); break;
    case ComparisonKind::kTexts: describe_texts(out, comparison, name_a, name_b); break;
    case ComparisonKind::kFrames: describe_frames(out, comparison); break;
  }
  line(out, "result", result_text(comparison));
  return out;
}

}  // namespace tapewise
