#!/bin/sh
# Punches examples/hello.txt as a FIO-DEC tape and reads the tape back,
# building tapewise first if it has not been built yet.
set -e
cd "$(dirname "$0")/.."
[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target tapewise >/dev/null
build/default/tapewise -f < examples/hello.txt | build/default/tapewise -a
