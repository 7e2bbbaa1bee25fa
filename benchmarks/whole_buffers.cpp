// The four jobs on whole buffers through the public calls, as the Python
// module's figures are compared with (benchmarks/python_bench.py): each
// job's median time on the benchmark's inputs, and the time of 10,000 calls
// on the first 100 bytes of each.
//
//   tapewise_whole_buffers DIR RUNS
//
// DIR holds text.txt, text.tape, binary.tape and binary.list, as run.sh
// makes them. Prints "job seconds" for each job on the whole input, then
// "job-100 seconds" for the 10,000 small calls, medians of RUNS.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tapewise/tapewise.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "cannot read " << path << '\n';
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(file), {}};
}

double median_seconds(int runs, const std::function<std::size_t()>& work) {
  std::vector<double> seconds;
  std::size_t made = 0;
  for (int run = 0; run < runs; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    made += work();
    const auto end = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(end - begin).count());
  }
  if (made == 0) std::cerr << "nothing made\n";
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tapewise_whole_buffers DIR RUNS\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int runs = std::max(1, std::stoi(argv[2]));
  struct Job {
    const char* name;
    std::string input;
    std::function<std::string(const std::string&)> call;
  };
  const std::vector<Job> jobs = {
      {"encode", read_file(dir + "/text.txt"),
       [](const std::string& in) { return tapewise::encode(in); }},
      {"decode", read_file(dir + "/text.tape"),
       [](const std::string& in) { return tapewise::decode(in); }},
      {"list", read_file(dir + "/binary.tape"),
       [](const std::string& in) { return tapewise::list(in); }},
      {"unlist", read_file(dir + "/binary.list"),
       [](const std::string& in) { return tapewise::unlist(in); }},
  };
  for (const Job& job : jobs) {
    const double seconds = median_seconds(runs, [&] { return job.call(job.input).size(); });
    std::cout << job.name << ' ' << std::fixed << std::setprecision(6) << seconds << '\n';
  }
  constexpr int kCalls = 10000;
  for (const Job& job : jobs) {
    // A listing is cut after its last space or line end in 100 bytes, so
    // that no word is cut short.
    std::size_t size = 100;
    if (job.name == std::string("unlist")) size = job.input.find_last_of(" \n", 99) + 1;
    const std::string small = job.input.substr(0, size);
    const double seconds = median_seconds(runs, [&] {
      std::size_t made = 0;
      for (int call = 0; call < kCalls; ++call) made += job.call(small).size();
      return made;
    });
    std::cout << job.name << "-100 " << std::fixed << std::setprecision(6) << seconds << '\n';
  }
}
