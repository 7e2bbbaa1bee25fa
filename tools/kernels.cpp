// Prints the names of the kernels this processor runs, best first, on one
// line: what TAPEWISE_KERNEL may name here. With --chosen, prints only the
// one the library takes, as TAPEWISE_KERNEL leaves it.
//
//   build/default/tools/tapewise_kernels            ->  avx512 avx2 portable plain
//   TAPEWISE_KERNEL=plain tapewise_kernels --chosen   ->  plain
#include <tapewise/tapewise.h>

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  std::string names;
  if (argc > 1 && std::string_view(argv[1]) == "--chosen") {
    names = tapewise::kernel();
  } else {
    for (const std::string_view name : tapewise::kernels()) {
      if (!names.empty()) names += ' ';
      names += name;
    }
  }
  std::puts(names.c_str());
  return 0;
}
