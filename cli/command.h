// What tapewise-unlist and tapewise-report share: their GNU-style command
// lines, the file they read, their buffered output and their one-line
// messages on standard error.
#ifndef TAPEWISE_CLI_COMMAND_H
#define TAPEWISE_CLI_COMMAND_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pump.h"

namespace tapewise::command {

// The exit status of a command line that is wrong, of a file that cannot be
// read and of output that cannot be written, as cmp(1) has it.
inline constexpr int kExitTrouble = 2;

// A long option, "--name" or "--name VALUE" or "--name=VALUE"; with a
// letter, also "-l", "-l VALUE" or "-lVALUE".
struct KnownOption {
  std::string_view name;
  bool takes_value = false;
  char letter = '\0';
};

struct GivenOption {
  std::string_view name;  // in full, however the command line shortened it
  std::string_view value;
};

struct CommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string_view> operands;
};

// Reads argv as GNU programs do: options and operands in any order, "--"
// ends the options, "-" alone is an operand, an option may be shortened to
// any prefix that names only one, and its value is the rest after "=" or
// the next argument. Letters may stand together ("-ab"), the last of them
// taking a value. Returns the problem, as GNU words it ("unrecognized
// option '--x'"), or nothing.
std::optional<std::string> parse_command_line(int argc, const char* const* argv,
                                              std::span<const KnownOption> known,
                                              CommandLine& line);

// A count of frames: decimal digits only, no more than 64 bits hold.
std::optional<std::uint64_t> parse_frame_count(std::string_view text);

// A field for --field: a field number 0 to 17 in octal, or the field's first
// address, a multiple of 010000 up to 0170000, in octal.
std::optional<unsigned> parse_field(std::string_view text);

// "NAME: what\n" on standard error, in one write.
void say(std::string_view name, std::string_view what);
// A wrong command line: "NAME: what", then "Try 'NAME --help' for more
// information." Returns kExitTrouble.
int usage_error(std::string_view name, std::string_view what);

// The file a command reads: standard input for "-", else the file, opened
// read-only. shown() is how messages name it: "-" or the name as given.
class Input {
 public:
  explicit Input(std::string_view operand);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // 0 once opened, else the errno of the failed open.
  int open_error() const { return open_error_; }
  int fd() const { return fd_; }
  const std::string& shown() const { return shown_; }

  // Reads until bytes is full or the input ends; the bytes read, or -1 with
  // errno set.
  long read_full(std::span<unsigned char> bytes) const;

 private:
  std::string shown_;
  int fd_ = -1;
  int open_error_ = 0;
  bool owned_ = false;
};

// Standard output in writes of kReadSize bytes or more, through an FdSink:
// text is gathered until that much is waiting or flush(). After the first
// failure nothing more is written, and error() keeps the reason.
class Output {
 public:
  Output();
  // The same into a file that the caller opened, and closes.
  explicit Output(int fd);
  void put(std::string_view text);
  void put(char c) { put(std::string_view(&c, 1)); }
  // count bytes of 0x00, written straight through.
  void blanks(std::uint64_t count);
  bool flush();
  bool ok() const { return sink_.error() == 0; }
  int error() const { return sink_.error(); }
  FdSink& sink() { return sink_; }

 private:
  FdSink sink_;
  std::string waiting_;
};

// "NAME: write error: reason" on standard error. Returns kExitTrouble.
int write_error(std::string_view name, int error);

// Makes the file and writes text into it whole, or standard output for
// "-"; a file that cannot be made or written is said so, in one line.
// Returns whether all of it was written.
bool write_file(std::string_view name, std::string_view file, std::string_view text);

// The first line of --version: "NAME (tapewise) 0.5.0".
std::string version_text(std::string_view name);

// Where the options hold --help or --version, the first of them answered
// on standard output: help, or the version line. Returns its exit status,
// or nothing where neither is given.
std::optional<int> answer_help_or_version(const std::vector<GivenOption>& options,
                                          std::string_view name, std::string_view help);

}  // namespace tapewise::command

#endif  // TAPEWISE_CLI_COMMAND_H
