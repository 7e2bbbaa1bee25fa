#!/usr/bin/env bash
# Installs with apt-get the Debian packages that .ci/run needs and that are
# not installed yet (as root), and with npm ci what drives the page's
# browser tests, then checks that the tools whose tests would otherwise
# skip, or be left out, are there: in CI no test may skip for want of a
# tool.
#
#   scripts/ci-install-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang clang-format googletest libgtest-dev)
# Installing and packaging: the manual pages' linter, pkg-config, and what
# cpack and lintian need to make and check the Debian packages.
packages+=(groff-base pkgconf dpkg-dev file lintian)
# The Python module: Debian's pybind11, Python's headers, pytest, and mypy
# for its stubs.
packages+=(pybind11-dev python3-dev python3-pytest python3-mypy)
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
# The page's scripts: its ES modules joined by esbuild into the classic
# scripts that a page opened from disk can load.
packages+=(esbuild)
# The page's tests (Page.Browser, in the default workflow): Debian's
# chromium, driven by playwright-core from npm.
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

# playwright-core, as package-lock.json pins it, into node_modules/.
npm ci --no-audit --no-fund

# The simulator tests (Pdp1.*) and the manual pages' lint
# (Docs.ManPagesLint) skip only where pdp1 or groff cannot be had, and
# the page's browser tests (Page.Browser) where chromium or playwright-core
# is missing; here they can be had. Without em++ or esbuild the native
# builds would leave the page and its tests out, and say so only in a line.
for tool in pdp1 groff em++ esbuild /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[[ -d node_modules/playwright-core ]] || { echo "npm ci left no node_modules/playwright-core"; exit 1; }
