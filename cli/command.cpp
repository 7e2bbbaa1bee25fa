/*
 * Turns argv into options and operands, checks the numbers given as option values, and wraps file
 * descriptors for reading and writing. parse_command_line hands groups of letters to parse_letters
 * and looks long names up with find_option; both paths store an option's full name, so later code
 * can compare names exactly. The stored strings are views into argv and the option table and must
 * not outlive them. Text given to Output waits in memory and its destruction doesn't write it, so
 * a caller must flush() before it judges success or lets the object go.
 */
#include "command.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise::command {

namespace {

// The known option that name names, in full or as a prefix of only one; nullptr
// when none does, and ambiguous when more than one does.
const KnownOption* find_option(std::span<const KnownOption> known, std::string_view name,
                               bool& ambiguous) {
  const KnownOption* found = nullptr;
  ambiguous = false;
  for (const KnownOption& option : known) {
    // An exact name wins at once, even where it is also the start of a longer name, and clears an
    // ambiguity that earlier prefix matches had set.
    if (option.name == name) {
      ambiguous = false;
      return &option;
    }
    if (option.name.starts_with(name)) {
      // The second match sets this and further ones keep it set. found is then not null, so a
      // caller has to test ambiguous as well.
      ambiguous = found != nullptr;
      found = &option;
    }
  }
  return found;
}

// "-abc": the options of those letters, the last of them maybe taking the
// rest of the argument, or the next, as its value.
std::optional<std::string> parse_letters(int argc, const char* const* argv, int& index,
                                         std::span<const KnownOption> known, CommandLine& line) {
  const std::string_view arg = argv[index];
  for (std::size_t at = 1; at < arg.size(); ++at) {
    const KnownOption* found = nullptr;
    for (const KnownOption& option : known) {
      if (option.letter != '\0' && option.letter == arg[at]) found = &option;
    }
    if (found == nullptr) return "invalid option -- '" + std::string(1, arg[at]) + "'";
    GivenOption given{.name = found->name, .value = {}};
    if (found->takes_value) {
      // If o takes a value and q does not, "-qofile" gives q and then o with "file", while "-qo
      // file" takes the next argument.
      if (at + 1 < arg.size()) {
        given.value = arg.substr(at + 1);
      } else if (index + 1 < argc) {
        // Moves the caller's index too, so that its loop doesn't read the value again as an option
        // or operand. The value is taken even when it starts with "-".
        given.value = argv[++index];
      } else {
        return "option requires an argument -- '" + std::string(1, arg[at]) + "'";
      }
      line.options.push_back(given);
      return std::nullopt;
    }
    line.options.push_back(given);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_command_line(int argc, const char* const* argv,
                                              std::span<const KnownOption> known,
                                              CommandLine& line) {
  bool options_end = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view arg = argv[index];
    // A lone "-" has to be caught here: parse_letters would find no letters in it and drop it
    // without a message.
    if (options_end || arg == "-" || !arg.starts_with('-')) {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      if (auto problem = parse_letters(argc, argv, index, known, line)) return problem;
      continue;
    }
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    // Without "=", equals is npos and substr takes the whole body.
    const std::string_view name = body.substr(0, equals);
    bool ambiguous = false;
    const KnownOption* found = find_option(known, name, ambiguous);
    if (found == nullptr) return "unrecognized option '" + std::string(arg) + "'";
    const std::string full = "--" + std::string(found->name);
    if (ambiguous) return "option '--" + std::string(name) + "' is ambiguous";
    GivenOption given{.name = found->name, .value = {}};
    if (!found->takes_value && equals != std::string_view::npos) {
      return "option '" + full + "' doesn't allow an argument";
    }
    if (found->takes_value && equals != std::string_view::npos) {
      // "--name=" gives an empty value and is accepted here, so a command that needs more must
      // check it itself.
      given.value = body.substr(equals + 1);
    } else if (found->takes_value && index + 1 < argc) {
      given.value = argv[++index];
    } else if (found->takes_value) {
      return "option '" + full + "' requires an argument";
    }
    line.options.push_back(given);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> parse_frame_count(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap unnoticed. With value
    // 1844674407370955161, a digit 5 gives exactly UINT64_MAX and passes; for a digit 6 the limit
    // drops to 1844674407370955160 and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<unsigned> parse_field(std::string_view text) {
  // Seven octal digits need 21 bits at most, so value can't overflow below.
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '7') return std::nullopt;
    value = value * 8 + static_cast<std::uint32_t>(c - '0');
  }
  if (value < kFields) return value;
  // "30000" is 3 times 010000 and gives field 3; "30001" leaves a remainder and is refused.
  if (value % 010000 == 0 && value <= 0170000) return value / 010000;
  return std::nullopt;
}

void say(std::string_view name, std::string_view what) {
  std::string line;
  line.reserve(name.size() + what.size() + 3);
  line.append(name).append(": ").append(what).push_back('\n');
  // Nothing more can be done if standard error fails too.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

int usage_error(std::string_view name, std::string_view what) {
  std::string text =
      std::string(what) + "\nTry '" + std::string(name) + " --help' for more information.";
  // say puts the name before the first line only; the "Try" line follows it bare.
  say(name, text);
  return kExitTrouble;
}

int write_error(std::string_view name, int error) {
  say(name, std::string("write error: ") + std::strerror(error));
  return kExitTrouble;
}

bool write_file(std::string_view name, std::string_view file, std::string_view text) {
  if (file == "-") {
    Output out;
    out.put(text);
    if (out.flush()) return true;
    write_error(name, out.error());
    return false;
  }
  const std::string path(file);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    say(name, path + ": " + std::strerror(errno));
    return false;
  }
  Output out(fd);
  out.put(text);
  // put may only have stored the text, so whether the write worked is known after flush.
  const bool written = out.flush();
  // Taken before the close, whose own errno is the reason reported when only the close fails.
  const int error = written ? 0 : out.error();
  // A close interrupted has closed the file all the same.
  const bool closed = ::close(fd) == 0 || errno == EINTR;
  if (!written || !closed) {
    say(name, path + ": write error: " + std::strerror(written ? errno : error));
    return false;
  }
  return true;
}

Input::Input(std::string_view operand) : shown_(operand) {
  if (operand == "-") {
    // owned_ stays false, so the destructor leaves standard input open.
    fd_ = STDIN_FILENO;
    return;
  }
  const std::string path(operand);
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    // Kept at once, because later calls may change errno before the caller asks. The constructor
    // prints nothing; the caller must test open_error().
    open_error_ = errno;
    return;
  }
  owned_ = true;
}

Input::~Input() {
  if (owned_) ::close(fd_);
}

long Input::read_full(std::span<unsigned char> bytes) const {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const long n = read_some(fd_, bytes.subspan(filled));
    if (n < 0) return -1;
    // The end of the input gives a count short of bytes.size(), or 0 when nothing was left.
    // Callers take a short count as the end.
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return static_cast<long>(filled);
}

Output::Output() : Output(STDOUT_FILENO) {}

Output::Output(int fd) : sink_(fd) { waiting_.reserve(kReadSize * 2); }

void Output::put(std::string_view text) {
  if (!ok()) return;
  waiting_.append(text);
  if (waiting_.size() >= kReadSize) flush();
}

void Output::blanks(std::uint64_t count) {
  // Waiting text goes out first, or the blanks would overtake it.
  if (count > 0 && !flush()) return;
  static constexpr std::array<unsigned char, kReadSize> kBlank{};
  while (count > 0 && ok()) {
    const std::size_t n = count < kBlank.size() ? static_cast<std::size_t>(count) : kBlank.size();
    sink_.put(kBlank.data(), n);
    count -= n;
  }
}

bool Output::flush() {
  if (!ok()) return false;
  if (!waiting_.empty()) {
    sink_.put(reinterpret_cast<const unsigned char*>(waiting_.data()), waiting_.size());
    // Cleared even when the sink has failed; ok() then stays false and the text is not tried
    // again.
    waiting_.clear();
  }
  return ok();
}

std::string version_text(std::string_view name) {
  return std::string(name) + " (tapewise) " + tapewise::version() + "\n";
}

std::optional<int> answer_help_or_version(const std::vector<GivenOption>& options,
                                          std::string_view name, std::string_view help) {
  // Names were completed by parse_command_line, so "--he" arrives here as "help".
  for (const GivenOption& option : options) {
    const bool is_help = option.name == "help";
    if (!is_help && option.name != "version") continue;
    Output out;
    out.put(is_help ? std::string(help) : version_text(name));
    return out.flush() ? 0 : write_error(name, out.error());
  }
  return std::nullopt;
}

}  // namespace tapewise::command
