#!/usr/bin/env bash
# Endless streams: each mode takes 5 GiB from a pipe (more than 2^32 bytes,
# so any 32-bit count would wrap) and must write exactly the output worked
# out here, byte for byte, in the same small memory as a run on 1 MiB.
# A listing with a gap of a billion writes its line feeds in that memory
# too. Takes some minutes; not part of the test suite.
#
#   scripts/stream-check.sh [path/to/tapewise] [size]
#
# size is anything head -c takes (default 5G). The program defaults to
# build/default/tapewise, built first if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/default/tapewise}
size=${2:-5G}
if [[ ! -x $program ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target tapewise >/dev/null
fi
bytes=$(head -c "$size" /dev/zero | wc -c)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# Runs the program with the given arguments on stdin, keeping its peak
# memory (kB) in $scratch/memory.
measured() {
  /usr/bin/time -f %M -o "$scratch/memory" "$program" "$@"
}

# check NAME EXPECTED_COUNT EXPECTED_STREAM_COMMAND -- INPUT_COMMAND -- ARGS...
# compares the output with the expected stream, and its length with the
# count, without keeping either.
check() {
  local name=$1 count=$2 expected=$3 input=$4
  shift 4
  local got small
  got=$(bash -c "$input" | measured "$@" | tee >(wc -c >"$scratch/count") |
    cmp - <(bash -c "$expected" | head -c "$count") && echo same || echo differ)
  # tee's wc may still be writing when cmp is done.
  while [[ ! -s $scratch/count ]]; do sleep 0.1; done
  local memory
  memory=$(tail -n1 "$scratch/memory")
  # The input is cut short here, so its writer may die of SIGPIPE.
  { bash -c "$input" || true; } | head -c 1M | measured "$@" >/dev/null || true
  small=$(tail -n1 "$scratch/memory")
  local status=ok
  [[ $got == same && $(cat "$scratch/count") == "$count" ]] || status=FAILED
  # The same memory as on 1 MiB, give or take a page or two.
  ((memory <= small + 256)) || status=FAILED
  printf '%-34s %14s bytes out (expected %14s)  peak %6s kB (1 MiB: %s kB)  %s\n' \
    "$name" "$(cat "$scratch/count")" "$count" "$memory" "$small" "$status"
  rm -f "$scratch/count"
  [[ $status == ok ]] || failed=1
}

echo "input: $bytes bytes a run"

# Blank tape, listed with the defaults: 65 dots and two line feeds a line,
# and the dots of the last, short line.
lines=$((bytes / 65)) rest=$((bytes % 65))
check "listing of blank tape" $((lines * 67 + rest)) \
  "yes '$(printf '%65s' '' | tr ' ' .)'\$'\\n'" "head -c $size /dev/zero"

# A FIO-DEC tape of "1248" and a carriage return, repeated (yes adds a
# line feed frame, which has bad parity and is dropped): "abdh" and a line
# feed for every six frames, and one character for each of the first five
# frames of a short last group.
groups=$((bytes / 6)) rest=$((bytes % 6))
check "-a: tape to text" $((groups * 5 + (rest < 5 ? rest : 5))) \
  "yes abdh" "yes \$'1248\\xbf' | head -c $size" -a

# "Ab" and a line feed, repeated: an upper shift, A, a lower shift, b and a
# carriage return for each line; a short last line gives two or four
# frames; then the closing frame.
lines=$((bytes / 3)) rest=$((bytes % 3))
frames=$((lines * 5 + rest * 2))
check "-f: text to tape" $((frames + 1)) \
  "{ yes \$'\\xbc1\\xba2' | tr '\\n' '\\277' | head -c $frames; printf '\\013'; }" \
  "yes Ab | head -c $size" -f

# One blank frame with perline 0 and a gap of a billion: the dot and
# 1,000,000,001 line feeds, written a buffer at a time.
check "listing, gap 1000000000" $((1 + 1000000001)) \
  "{ printf .; yes '' | head -c 1000000001; }" "printf '\\0'" 0 1000000000

if ((failed)); then
  echo "stream check FAILED"
  exit 1
fi
echo "stream check passed"
