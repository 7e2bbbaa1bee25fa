// Prints the names of the kernels this processor runs, best first, one
// line: what TAPEWISE_KERNEL may name here.
//
//   build/release/benchmarks/tapewise_kernels     ->  avx512 avx2 portable plain
#include <cstdio>
#include <string>

#include "kernel/kernels.h"

int main() {
  std::string names;
  for (const tapewise::Kernel* kernel : tapewise::supported_kernels()) {
    if (!names.empty()) names += ' ';
    names += kernel->name;
  }
  std::puts(names.c_str());
  return 0;
}
