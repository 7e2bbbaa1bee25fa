#!/usr/bin/env bash
# A fresh clone's plain configure, as the Install document gives it, in
# build/plain, as on a machine without GoogleTest and Emscripten: it gets
# Release; the tests and the page are left out, each with a message, and
# the rest builds and installs; --strip installs a stripped program, which
# reads a tape back. (Emscripten is looked for in a folder that is not
# there.)
#
#   scripts/check-plain-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf build/plain
cmake -S . -B build/plain -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DTAPEWISE_EMSCRIPTEN_DIR="$work/no-emscripten" | tee "$work/plain.log"
grep -q "GoogleTest not found: the tests are not built" "$work/plain.log"
grep -q "^-- Emscripten not found (no $work/no-emscripten/.*): the page is not built" "$work/plain.log"
grep -qx "CMAKE_BUILD_TYPE:STRING=Release" build/plain/CMakeCache.txt
cmake --build build/plain --parallel 2
cmake --install build/plain --prefix "$work/plain" --strip
[[ $(file "$work/plain/bin/tapewise") == *", stripped"* ]] ||
  { file "$work/plain/bin/tapewise"; exit 1; }
[[ $("$work/plain/bin/tapewise" -a <examples/hello.tape) == "$(cat examples/hello.txt)"$'\n@' ]]
[[ ! -e $work/plain/share/tapewise && ! -e build/plain/page ]] ||
  { echo "a build without Emscripten made or installed the page"; exit 1; }
