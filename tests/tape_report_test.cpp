// What tapewise-report says of a tape, as the library gives it: SHA-256
// against the FIPS 180 examples, strings as JSON, the memory hash's form,
// the facts of each kind of tape, and the JSON object of a small tape
// written out whole.
//
// Words are frames here as in the report's tests: 0x80 and six bits each,
// the high bits first, so 320100 ("dio 100") is 9A 81 80.
#include "tapewise/tape_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tapewise/program_tape.h"
#include "tapewise/sha256.h"
#include "test_support.h"

namespace tapewise {
namespace {

using test_support::from_hex;

struct DigestCase {
  const char* name;
  std::string message;
  const char* digest;
  friend void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }
};

class Sha256Test : public ::testing::TestWithParam<DigestCase> {};

// The examples of FIPS 180-2's appendix B and of the NIST test vectors:
// one block, the empty message, a message whose padding takes a second
// block, two blocks, and a million a's.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Test,
    ::testing::Values(
        DigestCase{"abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"bits448", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"bits896",
                   "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmno"
                   "pqklmnopqrlmnopqrsmnopqrstnopqrstu",
                   "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        DigestCase{"million_a", std::string(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(Sha256Test, Whole) { EXPECT_EQ(sha256_hex(GetParam().message), GetParam().digest); }

// Cut into pieces of every length from 1 to 130, across block ends.
TEST_P(Sha256Test, InPieces) {
  const std::string& message = GetParam().message;
  for (std::size_t piece = 1; piece <= 130; piece += message.size() > 1000 ? 43 : 1) {
    Sha256 hash;
    for (std::size_t at = 0; at < message.size(); at += piece)
      hash.write(std::string_view(message).substr(at, piece));
    EXPECT_EQ(hex_digest(hash.digest()), GetParam().digest) << "pieces of " << piece;
  }
}

TEST(Sha256, StartsAgainAfterADigest) {
  Sha256 hash;
  hash.write("xyz");
  hash.digest();
  hash.write("abc");
  EXPECT_EQ(hex_digest(hash.digest()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

struct StringCase {
  const char* name;
  std::string text;
  std::string json;
  friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }
};

class JsonStringTest : public ::testing::TestWithParam<StringCase> {};

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonStringTest,
    ::testing::Values(StringCase{"plain", "tape.rim", R"("tape.rim")"},
                      StringCase{"quote_and_backslash", R"(a"b\c/d)", R"("a\"b\\c/d")"},
                      StringCase{"short_escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                      StringCase{"other_controls", std::string("\x00\x01\x1f\x7f", 4),
                                 R"("\u0000\u0001\u001f\u007f")"},
                      // é, € and 𝄞 as UTF-8 stay as they are.
                      StringCase{"utf8", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e",
                                 "\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\""},
                      // Bytes of no valid UTF-8, each as the code point of its value: a
                      // lone 0xFF, a sequence cut short (E2 82 and the end), an overlong
                      // NUL (C0 80), a surrogate (ED A0 80), past U+10FFFF (F4 90 80 80).
                      StringCase{"not_utf8", "a\xff.\xe2\x82", R"("a\u00ff.\u00e2\u0082")"},
                      StringCase{"overlong", "\xc0\x80", R"("\u00c0\u0080")"},
                      StringCase{"surrogate", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
                      StringCase{"past_unicode", "\xf4\x90\x80\x80",
                                 R"("\u00f4\u0090\u0080\u0080")"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(json_string(GetParam().text), GetParam().json); }

TEST(MemoryHash, FormIsEachAddressAndWordInThreeBytes) {
  ProgramMemory memory;
  memory.load(0100, 0200104);
  memory.load(07777, 0777777);
  memory.load(0104, 0);
  EXPECT_EQ(memory_sha256_form(memory),
            from_hex("00 00 40  01 00 44  00 00 44  00 00 00  00 0F FF  03 FF FF"));
}

// Two frames of leader; dio 100, 200100 (lac 100); dio 101, 000005;
// jmp 100; a frame of trailer. Its program's form is 00 00 40 01 00 40
// 00 00 41 00 00 05, whose SHA-256 is written out below.
const char* const kReadIn = "00 00  9A 81 80  90 81 80  9A 81 81  80 80 85  B0 81 80  00";
const char* const kReadInMemory =
    "223859866d2b1ec2483d6560b53a81bddf36e811cbcd9f87b6ea0cb63997fac9";

// 1, 2 and 3 at 100-102, started at 100, as three tapes: behind a loader
// of 777777 at 7700 in one block (dio 100, dio 103, the words, checksum
// 640211); behind another loader (777776 at 7701), no leader; and as
// read-in pairs. The program's form is 00 00 40 00 00 01 00 00 41 00 00
// 02 00 00 42 00 00 03.
const char* const kBlocks =
    "9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
    "  B4 82 89  B0 81 80";
const char* const kOtherLoader =
    "9A BF 81  BF BF BE  B0 BF 81  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
    "  B4 82 89  B0 81 80";
const char* const kPairs =
    "00 00 00  9A 81 80  80 80 81  9A 81 81  80 80 82  9A 81 82  80 80 83  B0 81 80";
const char* const kOneTwoThree = "89272a07703f2efe3faaebdb0b5fec21b09cf6986e469781e422d641f3e9ab58";
// kBlocks with the checksum punched 640212, its last frame 8A.
const char* const kBadChecksum =
    "9A BF 80  BF BF BF  B0 BF 80  00 00  9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83"
    "  B4 82 8A  B0 81 80";

struct FactsCase {
  const char* name;
  std::string tape;
  std::optional<TapeKind> read_as;
  TapeKind kind;
  TapeKind reading;
  const char* result;
  bool good;
  LoadCommand load;
  const char* memory_sha256;
  std::optional<std::uint32_t> start_address;
  friend void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.name; }
};

class ReportFactsTest : public ::testing::TestWithParam<FactsCase> {};

INSTANTIATE_TEST_SUITE_P(
    Tapes, ReportFactsTest,
    ::testing::Values(
        FactsCase{"read_in", from_hex(kReadIn), std::nullopt, TapeKind::kProgram,
                  TapeKind::kProgram, "intact", true, LoadCommand::kLoad, kReadInMemory, 0100},
        FactsCase{"blocks", from_hex(kBlocks), std::nullopt, TapeKind::kProgram, TapeKind::kProgram,
                  "intact", true, LoadCommand::kLoadBlocks, kOneTwoThree, 0100},
        FactsCase{"other_loader", from_hex(kOtherLoader), std::nullopt, TapeKind::kProgram,
                  TapeKind::kProgram, "intact", true, LoadCommand::kLoadBlocks, kOneTwoThree, 0100},
        FactsCase{"pairs", from_hex(kPairs), std::nullopt, TapeKind::kProgram, TapeKind::kProgram,
                  "intact", true, LoadCommand::kLoad, kOneTwoThree, 0100},
        FactsCase{"bad_checksum", from_hex(kBadChecksum), TapeKind::kProgram, TapeKind::kProgram,
                  TapeKind::kProgram, "damaged", false, LoadCommand::kLoadBlocks, kOneTwoThree,
                  0100},
        // "Hi" and the closing frame.
        FactsCase{"text", from_hex("BC 38 BA B9 0B"), std::nullopt, TapeKind::kText,
                  TapeKind::kText, "intact", true, LoadCommand::kNone, "", std::nullopt},
        FactsCase{"text_cut_short", from_hex("BC 38 BA B9"), std::nullopt, TapeKind::kText,
                  TapeKind::kText, "cut short", false, LoadCommand::kNone, "", std::nullopt},
        FactsCase{"blank", std::string(5, '\0'), std::nullopt, TapeKind::kBlank, TapeKind::kBlank,
                  "", true, LoadCommand::kNone, "", std::nullopt},
        FactsCase{"empty", "", std::nullopt, TapeKind::kEmpty, TapeKind::kEmpty, "", true,
                  LoadCommand::kNone, "", std::nullopt},
        FactsCase{"ascii", "hello, world\n", std::nullopt, TapeKind::kAscii, TapeKind::kAscii, "",
                  false, LoadCommand::kNone, "", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(ReportFactsTest, SaysWhatTheTapeIs) {
  const FactsCase& c = GetParam();
  TapeReportOptions options;
  options.read_as = c.read_as;
  const TapeReport report = report_tape(c.tape, options);
  EXPECT_EQ(report.kind, c.kind);
  EXPECT_EQ(report.reading, c.reading);
  EXPECT_EQ(report.result, c.result);
  EXPECT_EQ(report.good, c.good);
  EXPECT_EQ(report.load, c.load);
  EXPECT_EQ(report.memory_sha256, c.memory_sha256);
  EXPECT_EQ(report.start_address, c.start_address);
  EXPECT_EQ(report.bytes, c.tape.size());
}

// However the tape is cut, the report is the same: a frame at a time
// against all at once.
TEST_P(ReportFactsTest, SameInPieces) {
  const FactsCase& c = GetParam();
  TapeReportOptions options;
  options.read_as = c.read_as;
  TapeReporter reporter(options);
  for (const char frame : c.tape) reporter.write(std::string_view(&frame, 1));
  reporter.close();
  EXPECT_EQ(tape_report_json(reporter.report(), "t"),
            tape_report_json(report_tape(c.tape, options), "t"));
}

// Tapes longer than the frames the kind is judged from, cut around where
// those end: a program tape behind blank leader longer than a piece (the
// read-in pairs of 0 to 7776, 24,573 frames, punched three times over
// with 20 blank frames between), and a text tape of 70,000 a's with a frame of bad parity at
// 66,000 and its closing frame.
TEST(ReportFacts, SameInPiecesPastTheFramesJudged) {
  ProgramMemory memory;
  for (std::uint32_t address = 0; address < 07777; ++address) memory.load(address, address);
  const std::string pairs = punch_read_in(memory, 0100);
  std::string text(70000, '\x31');
  text[66000] = '\x03';
  text += "\xbf\x0b";
  const std::string gap(20, '\0');
  const std::string tapes[] = {std::string(70000, '\0') + pairs + gap + pairs + gap + pairs, text};
  for (const std::string& tape : tapes) {
    const std::string whole = tape_report_json(report_tape(tape));
    for (const std::size_t piece : {std::size_t{4093}, std::size_t{65535}, std::size_t{65536},
                                    std::size_t{65537}, std::size_t{70001}}) {
      TapeReporter reporter;
      for (std::size_t at = 0; at < tape.size(); at += piece)
        reporter.write(std::string_view(tape).substr(at, piece));
      reporter.close();
      EXPECT_EQ(tape_report_json(reporter.report()), whole) << "pieces of " << piece;
    }
  }
  const TapeReport program = report_tape(tapes[0]);
  EXPECT_EQ(program.kind, TapeKind::kProgram);
  EXPECT_EQ(program.program_words, 07777U);
  EXPECT_EQ(program.parts.size(), 3U);
  EXPECT_EQ(describe(program.parts[2]),
            "program 3, read-in: frames 119186-143758, 4095 words, addresses 0-7776, jmp 100");
  const std::string text_json = tape_report_json(report_tape(tapes[1]));
  EXPECT_NE(text_json.find(R"("bad_parity_frame":[66000],"bad_parity_frames_more":0,)"),
            std::string::npos);
  EXPECT_NE(text_json.find(R"("result":"damaged")"), std::string::npos);
}

TEST(ReportFacts, HashesTheFileAndNamesTheLoadCommands) {
  // SHA-256 of the 18 bytes of kReadIn, by sha256sum.
  EXPECT_EQ(report_tape(from_hex(kReadIn)).sha256,
            "d02ea1a650f3eaa60c6daa1284d6ca59660a180e089d6e7ac7790683004894e5");
  EXPECT_STREQ(load_command(LoadCommand::kLoad), "load");
  EXPECT_STREQ(load_command(LoadCommand::kLoadBlocks), "load -b");
  EXPECT_EQ(load_command(LoadCommand::kNone), nullptr);
}

// The whole object of the read-in tape, every field written out.
TEST(ReportJson, ReadInTapeWhole) {
  EXPECT_EQ(
      tape_report_json(report_tape(from_hex(kReadIn)), "dir/a \"b\".rim"),
      R"({"file":"dir/a \"b\".rim","bytes":18,)"
      R"("sha256":"d02ea1a650f3eaa60c6daa1284d6ca59660a180e089d6e7ac7790683004894e5",)"
      R"("kind":"program","tape":"a program tape","judged":null,)"
      R"("numbers":"decimal; addresses, words and checksums in octal; frames count from 0",)"
      R"("field":"0-7777","parts":[{"text":"read-in: frames 2-16, 2 words, addresses 100-101, jmp 100",)"
      R"("program":1,"kind":"read_in","number":0,"first_frame":2,"last_frame":16,"words":2,)"
      R"("first_address":64,"last_address":65,"checksum_punched":null,"checksum_computed":null,)"
      R"("jump":64,"complete":true}],"faults":[],"start":"100","start_address":64,)"
      R"("input_frames":18,"words":5,"skipped_frames":3,"partial_word_frames":0,"loaded_words":2,)"
      R"("missing_frames":0,"stray_frames":0,"result":"intact",)"
      R"("memory_sha256":"223859866d2b1ec2483d6560b53a81bddf36e811cbcd9f87b6ea0cb63997fac9",)"
      R"("program_words":2,"load":"load"})");
}

TEST(ReportJson, BadChecksumFault) {
  const std::string json = tape_report_json(report_tape(from_hex(kBadChecksum)), "x");
  EXPECT_NE(json.find(R"("faults":[{"frame":26,"kind":"bad_checksum","part_kind":"block","part":1,)"
                      R"("text":"frame 26: block 1: checksum 640212 punched, 640211 computed"}])"),
            std::string::npos)
      << json;
}

// Handed out in pieces, the object is the same: on a tape whose object is
// long, kBadChecksum's loader and then its block 2000 times over, each
// block a bad checksum and its addresses loaded again.
TEST(ReportJson, InPiecesTheSameObject) {
  struct Pieces final : JsonPieces {
    void put(std::string_view piece) override {
      text.append(piece);
      ++count;
    }
    std::string text;
    int count = 0;
  };
  const std::string block = from_hex("9A 81 80  9A 81 83  80 80 81  80 80 82  80 80 83  B4 82 8A");
  const TapeReport report = report_tape(from_hex("9A BF 80  BF BF BF  B0 BF 80  00 00") +
                                        test_support::repeat(block, 2000) + from_hex("B0 81 80"));
  Pieces pieces;
  tape_report_json(report, "long.bin", pieces);
  EXPECT_EQ(pieces.text, tape_report_json(report, "long.bin"));
  EXPECT_GT(pieces.count, 2);
  EXPECT_EQ(report.faults.size(), 3999U);
}

TEST(ReportJson, ErrorObject) {
  EXPECT_EQ(tape_error_json("gone\n.rim", "No such file or directory"),
            R"({"file":"gone\n.rim","error":"No such file or directory"})");
}

}  // namespace
}  // namespace tapewise
