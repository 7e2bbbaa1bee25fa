#!/bin/sh
# Punches examples/hello.txt as a FIO-DEC tape and reads the tape back,
# building tapewise first if it has not been built yet. What it is doing
# goes to standard error, the text read back to standard output.
set -e
cd "$(dirname "$0")/.."
if [ ! -f build/default/build.ninja ]; then
  echo "roundtrip.sh: configuring build/default (cmake --preset default)" >&2
  cmake --preset default >/dev/null
fi
echo "roundtrip.sh: building tapewise (cmake --build --preset default --target tapewise)" >&2
cmake --build --preset default --target tapewise >&2
echo "roundtrip.sh: tapewise -f < examples/hello.txt | tapewise -a" >&2
build/default/tapewise -f < examples/hello.txt | build/default/tapewise -a
