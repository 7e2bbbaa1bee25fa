#!/usr/bin/env bash
# Runs clang-tidy over every C++ source in the repository (src/, cli/,
# tools/, examples/, tests/, fuzz/ and benchmarks/, and through them our
# headers) with the checks in .clang-tidy, and fails on any warning. It
# configures its own build folder, build/tidy, with the tests and the
# fuzzers on, for their compile commands; nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/tidy -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTAPEWISE_BUILD_TESTS=ON -DTAPEWISE_BUILD_FUZZERS=ON \
  -DTAPEWISE_BUILD_BENCHMARKS=ON \
  >/dev/null
# WarningsAsErrors makes clang-tidy exit non-zero on any finding, and xargs
# passes that on; the counts of warnings it hid in system headers are noise.
git ls-files -z '*.cpp' | xargs -0 -n1 -P"$(nproc)" clang-tidy -p build/tidy --quiet 2>&1 |
  { grep -v '^[0-9]* warnings\? generated\.$' || true; }
echo "clang-tidy: no warnings"
