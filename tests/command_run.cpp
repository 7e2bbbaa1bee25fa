/*
 * Starts a program in a child process whose standard streams are files in one temporary folder,
 * waits for it to end, and gathers what it wrote. Because the streams are files and not pipes, the
 * parent can wait first and read afterwards, however much the child writes. The folder is made on
 * first use and shared by the runs and by file_holding.
 */
#include "command_run.h"

#ifndef __EMSCRIPTEN__

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tapewise::test_support {
namespace {

// The remover is constructed after path, so it is destroyed before it and can still call folder()
// at exit.
const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tapewise-commands-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder(), ignored);
    }
  } remover;
  return path;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string file_holding(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = folder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

CommandRun run_command(const char* program, const std::vector<std::string>& args,
                       const std::string& input, const char* stdout_path) {
  static int runs = 0;
  const std::string tag = std::to_string(++runs);
  const std::string in = file_holding("in" + tag, input);
  const std::string out = (folder() / ("out" + tag)).string();
  const std::string err = (folder() / ("err" + tag)).string();

  std::vector<std::string> words;
  if (const char* emulator = std::getenv("TAPEWISE_TEST_EMULATOR"); emulator != nullptr) {
    std::istringstream split(emulator);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.emplace_back(program);
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of words, which must not change or grow from here until
  // execvp.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out_path = stdout_path != nullptr ? stdout_path : out;

  const pid_t pid = fork();
  if (pid == 0) {
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips static destructors; with exit, the child would remove the folder while the
    // parent still uses it. The caller sees 126 as the status here, and 127 below when the program
    // cannot be started.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  CommandRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "cannot run " << program;
    return run;
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  // With a stdout_path from the caller, run.out stays empty.
  if (stdout_path == nullptr) run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

}  // namespace tapewise::test_support
#endif  // __EMSCRIPTEN__
