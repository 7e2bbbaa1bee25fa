// Runs one of the installed commands as a user does, for the tests of
// tapewise-unlist and tapewise-report: its arguments, standard input from
// a file that holds the input, and what it writes on standard output and
// standard error, and its exit status.
//
// TAPEWISE_TEST_EMULATOR, when set, is a command (and its arguments, split
// at spaces) that runs the program, such as "qemu-x86_64 -cpu Nehalem".
#ifndef TAPEWISE_TESTS_COMMAND_RUN_H
#define TAPEWISE_TESTS_COMMAND_RUN_H

#include <string>
#include <vector>

namespace tapewise::test_support {

struct CommandRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the program did not exit
};

// stdout_path, when given, is opened for writing as standard output instead
// (such as /dev/full).
CommandRun run_command(const char* program, const std::vector<std::string>& args,
                       const std::string& input, const char* stdout_path = nullptr);

// A file in a folder of the test's own that holds bytes; removed with the
// folder at the end of the test run.
std::string file_holding(const std::string& name, const std::string& bytes);

}  // namespace tapewise::test_support

#endif  // TAPEWISE_TESTS_COMMAND_RUN_H
