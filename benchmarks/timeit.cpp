// Times commands side by side: each runs in turn, again and again, with its
// standard input from a file and its standard output to /dev/null, so that
// a change in the machine's load falls on all of them alike.
//
//   tapewise_timeit RUNS < commands
//
// Each line of commands is "name<TAB>input file<TAB>program args...", where
// words of the form NAME=value before the program are set in its
// environment, as env(1) does, without the time of starting env; but
// TIMEIT_STATUS=N is the exit status the command must end with, 0 unless
// given (tapewise-report ends with 1 for a damaged tape). For
// each it prints "name median_seconds fastest_seconds peak_kib", where the
// peak is the largest resident set of any run (from wait4, as GNU time
// reports it).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::string input;
  std::vector<std::string> env;
  std::vector<std::string> argv;
  std::vector<double> seconds;
  long peak_kib = 0;
  int status = 0;
};

// Runs one command to its end; false if it could not start or failed.
bool run(Command& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int in = open(command.input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    for (auto& setting : command.env) {
      if (putenv(setting.data()) != 0) _exit(127);
    }
    std::vector<char*> argv;
    for (auto& arg : command.argv) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  command.seconds.push_back(elapsed.count());
  command.peak_kib = std::max(command.peak_kib, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == command.status;
}

// A command from its line: name, input file, then settings and the program.
Command parse(const std::string& line) {
  std::istringstream fields(line);
  Command command;
  std::string words;
  std::getline(fields, command.name, '\t');
  std::getline(fields, command.input, '\t');
  std::getline(fields, words);
  std::istringstream split(words);
  for (std::string word; split >> word;) {
    const bool setting = command.argv.empty() && word.find('=') != std::string::npos;
    if (setting && word.rfind("TIMEIT_STATUS=", 0) == 0) {
      command.status =
          static_cast<int>(std::strtol(word.c_str() + std::strlen("TIMEIT_STATUS="), nullptr, 10));
      continue;
    }
    (setting ? command.env : command.argv).push_back(word);
  }
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (argc != 2 || runs < 1) {
    std::cerr << "usage: tapewise_timeit RUNS < commands\n";
    return 2;
  }
  std::vector<Command> commands;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    Command command = parse(line);
    if (command.argv.empty()) {
      std::cerr << "tapewise_timeit: no program in: " << line << '\n';
      return 2;
    }
    commands.push_back(std::move(command));
  }
  // One run each first, to warm the page cache and the program's pages.
  for (long round = 0; round <= runs; ++round) {
    for (Command& command : commands) {
      if (!run(command)) {
        std::cerr << "tapewise_timeit: failed: " << command.name << '\n';
        return 1;
      }
      if (round == 0) command.seconds.clear();
    }
  }
  for (Command& command : commands) {
    std::sort(command.seconds.begin(), command.seconds.end());
    const std::size_t n = command.seconds.size();
    const double median = n % 2 == 1 ? command.seconds[n / 2]
                                     : (command.seconds[n / 2 - 1] + command.seconds[n / 2]) / 2;
    std::printf("%s %.6f %.6f %ld\n", command.name.c_str(), median, command.seconds.front(),
                command.peak_kib);
  }
  return 0;
}
