// kernel.cpp: prints the kernel that tapewise uses on this machine, then the
// kernels this processor runs, best first (the names TAPEWISE_KERNEL takes).
#include <tapewise/tapewise.h>

#include <iostream>

int main() {
  std::cout << "tapewise " << tapewise::version() << " uses " << tapewise::kernel() << "; runs:";
  for (std::string_view name : tapewise::kernels()) std::cout << ' ' << name;
  std::cout << '\n';
}
