#!/bin/sh
# Punches examples/hello.txt as a FIO-DEC tape and reads the tape back,
# building tapewise first if it has not been built yet: with g++ (the
# default preset, in build/default) where it is installed, else with clang
# (the clang preset, in build/clang). What it is doing goes to standard
# error, the text read back to standard output.
set -e
cd "$(dirname "$0")/.."
if command -v g++ >/dev/null; then
  preset=default
elif command -v clang++ >/dev/null; then
  preset=clang
else
  echo "roundtrip.sh: neither g++ nor clang++ is installed (apt-get install g++)" >&2
  exit 1
fi
if [ ! -f "build/$preset/build.ninja" ]; then
  echo "roundtrip.sh: configuring build/$preset (cmake --preset $preset)" >&2
  cmake --preset "$preset" >/dev/null
fi
echo "roundtrip.sh: building tapewise (cmake --build --preset $preset --target tapewise)" >&2
cmake --build --preset "$preset" --target tapewise >&2
echo "roundtrip.sh: tapewise -f < examples/hello.txt | tapewise -a" >&2
"build/$preset/tapewise" -f < examples/hello.txt | "build/$preset/tapewise" -a
