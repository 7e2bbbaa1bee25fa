#!/usr/bin/env bash
# Installs with apt-get the Debian packages that .ci/run needs and that are
# not installed yet (as root), then checks that the tools whose tests would
# otherwise skip are there: in CI no test may skip for want of a tool.
#
#   scripts/ci-install-packages.sh
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format googletest libgtest-dev)
# Installing and packaging: the manual pages' linter, pkg-config, and what
# cpack and lintian need to make and check the Debian packages.
packages+=(groff-base pkgconf dpkg-dev file lintian)
# The Python module: Debian's pybind11, Python's headers and pytest.
packages+=(pybind11-dev python3-dev python3-pytest)
# The benchmark: Google Benchmark, and the tools it times tapewise against.
packages+=(libbenchmark-dev xxd time)
# Hardening: clang-tidy, libFuzzer's runtime and g++'s sanitizers (GNU time,
# above, serves the stream check too).
packages+=(clang-tidy libclang-rt-14-dev libasan8 libubsan1)
# Other processors: x86-64 models without AVX2 or BMI1 under qemu.
packages+=(qemu-user)
# Other architectures: cross compilers for 64-bit ARM, IBM Z (big-endian)
# and 32-bit x86, whose test suites run under qemu-user; GoogleTest is built
# for each from the googletest package's sources.
packages+=(g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu)
# The PDP-1 simulator, pdp1, for the checks in tests/pdp1/.
packages+=(simh)
# WebAssembly: Debian's Emscripten, the acorn module its linker needs, and
# node, which runs the suite and tapewise.js's tests. Where node came from
# another source (NodeSource's nodejs bundles npm, and conflicts with
# Debian's), npm is taken as it is.
packages+=(emscripten node-acorn nodejs)
command -v npm >/dev/null || packages+=(npm)
# The page's tests: Debian's chromium, driven by playwright-core from npm.
packages+=(chromium)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# The simulator tests (Pdp1.*) and the manual pages' lint
# (Docs.ManPagesLint) skip only where pdp1 or groff cannot be had; here
# they can.
for tool in pdp1 groff; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
