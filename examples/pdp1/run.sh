#!/bin/sh
# Runs tapes through the PDP-1 simulator (simh's pdp1, apt-get install simh):
# punches examples/hello.txt with tapewise -f, has the machine read it
# (read.sim), showing what it types, and reads back with tapewise -a the copy
# that it punched; then has the machine punch its own program as a binary
# tape (punch.sim) and lists that tape with tapewise. Builds tapewise first
# if it has not been built yet, as examples/roundtrip.sh does (g++ where it
# is installed, else clang), unless TAPEWISE_PROGRAM names the program to
# run, as the check of the README's examples does. Installed
# (/usr/share/doc/tapewise/examples/pdp1/run.sh, run with sh), it runs the
# tapewise on PATH.
set -e
cd "$(dirname "$0")/../.."
if ! command -v pdp1 >/dev/null; then
  echo "run.sh: the PDP-1 simulator pdp1 is not installed (apt-get install simh)" >&2
  exit 1
fi
if [ -n "${TAPEWISE_PROGRAM:-}" ]; then
  tapewise="$TAPEWISE_PROGRAM"
elif [ ! -f CMakePresets.json ]; then
  # Installed, beside the examples in the package's documentation: the
  # installed program.
  tapewise=tapewise
else
  if command -v g++ >/dev/null; then preset=default; else preset=clang; fi
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target tapewise >/dev/null
  tapewise="$PWD/build/$preset/tapewise"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$tapewise" -f <examples/hello.txt >"$work/hello.tape"
cp examples/pdp1/read.sim examples/pdp1/punch.sim "$work"
# The simulator is given plain file names, so it runs in the work folder.
cd "$work"

frames="$(wc -c <hello.tape)"
count="$(printf '%o' $((0777777 - frames)))"
echo "== tapewise -f < examples/hello.txt > hello.tape: $frames frames"
# The console log keeps what the machine types in order with the
# simulator's own messages; standard output, not being a terminal here,
# would not.
printf 'set console log=read.log\ndo read.sim hello.tape copy.tape %s\n' "$count" >main.sim
timeout 60 pdp1 main.sim </dev/null >/dev/null
sed -n '/^The PDP-1 types:$/,/^HALT instruction/p' read.log | tr -d '\r'
echo
echo "== tapewise -a < copy.tape, the copy that the machine punched"
"$tapewise" -a <copy.tape
echo
echo "== pdp1 punch.sim program.tape; tapewise < program.tape"
timeout 60 pdp1 punch.sim program.tape </dev/null >/dev/null
"$tapewise" <program.tape
echo
