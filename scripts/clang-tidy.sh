#!/usr/bin/env bash
# Runs clang-tidy over every C++ source in the repository (src/, cli/,
# tools/, examples/, tests/, fuzz/, benchmarks/ and python/, and through
# them our headers, and web/ for WebAssembly) with the checks in .clang-tidy, and
# fails on any warning. It
# configures its own build folder, build/tidy, with the tests, the fuzzers
# and the Python module on, for their compile commands; nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/tidy -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTAPEWISE_BUILD_TESTS=ON -DTAPEWISE_BUILD_FUZZERS=ON \
  -DTAPEWISE_BUILD_BENCHMARKS=ON -DTAPEWISE_BUILD_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3 \
  >/dev/null
# WarningsAsErrors makes clang-tidy exit non-zero on any finding, and xargs
# passes that on; the counts of warnings it hid in system headers are noise.
git ls-files -z '*.cpp' ':!web/' | xargs -0 -n1 -P"$(nproc)" clang-tidy -p build/tidy --quiet 2>&1 |
  { grep -v '^[0-9]* warnings\? generated\.$' || true; }

# What is built only with Emscripten (web/, and the wasm kernel's loops,
# which a native build compiles to nothing) is checked for WebAssembly, with
# the flags em++ gives clang: its sysroot, which em++ makes the first time
# it compiles, and its compatibility headers first. Where Emscripten is
# missing, they are not checked, and it says so.
if command -v em-config >/dev/null; then
  sysroot="$(em-config CACHE)/sysroot"
  if [[ ! -d $sysroot/include ]]; then
    echo 'int main() {}' | NODE_PATH=/usr/share/nodejs em++ -x c++ -fsyntax-only - >/dev/null
  fi
  git ls-files -z 'web/*.cpp' 'web/*/*.cpp' 'src/*/wasm.cpp' | xargs -0 -n1 -P"$(nproc)" sh -c \
    'clang-tidy --quiet "$1" -- -std=c++20 --target=wasm32-unknown-emscripten \
       --sysroot="$0" -isystem "$0/include/compat" -msimd128 -fwasm-exceptions \
       -Isrc -Iinclude -Ibuild/tidy/include' "$sysroot" 2>&1 |
    { grep -v '^[0-9]* warnings\? generated\.$' || true; }
else
  echo "clang-tidy: web/ and the wasm kernel not checked (needs emscripten)"
fi
echo "clang-tidy: no warnings"
