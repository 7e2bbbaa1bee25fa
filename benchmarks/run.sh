#!/usr/bin/env bash
# Times tapewise against tr, xxd and a plain copy on the same inputs, and
# runs the converters' microbenchmarks.
#
#   benchmarks/run.sh            64 MiB inputs, 11 runs of each command
#   benchmarks/run.sh --quick    1 MiB inputs, 3 runs: only shows that it works
#
# Builds a Release binary with the "release" preset, makes the inputs once
# under build/release/bench-inputs (deterministic; deleted to remake them),
# and prints a table of median wall times, ratios and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

size=$((64 << 20))
runs=11
min_time=0.5
if [[ "${1:-}" == "--quick" ]]; then
  size=$((1 << 20))
  runs=3
  min_time=0.01
fi

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=build/release
tapewise=$build/tapewise
data=$build/bench-inputs/$size
if [[ ! -f $data/text.tape ]]; then
  mkdir -p "$data"
  "$build/benchmarks/tapewise_make_inputs" "$data" "$size"
  "$tapewise" -f <"$data/text.txt" >"$data/text.tape"
fi

# The floor: a copy through a 64 KiB buffer, read and write and nothing else.
copy=(dd bs=64K status=none)

timings=$(
  "$build/benchmarks/tapewise_timeit" "$runs" <<END
copy-text	$data/text.txt	${copy[*]}
copy-tape	$data/text.tape	${copy[*]}
tr-text	$data/text.txt	tr a-z A-Z
tr-small	$data/small.txt	tr a-z A-Z
xxd-binary	$data/binary.tape	xxd
xxd-random	$data/random.bin	xxd
decode	$data/text.tape	$tapewise -a
encode	$data/text.txt	$tapewise -f
list-binary	$data/binary.tape	$tapewise
list-random	$data/random.bin	$tapewise
encode-small	$data/small.txt	$tapewise -f
END
)

# Peak resident memory of each mode, small input and large, by GNU time.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

awk -v mib="$((size >> 20))" -v runs="$runs" '
  { median[$1] = $2 }
  function row(work, ours, theirs, goal) {
    printf "| %-34s | %8.4f s | %-10s | %8.4f s | %5.2f | %-6s |\n", work, median[ours], \
      substr(theirs, 1, index(theirs, "-") - 1), median[theirs], median[ours] / median[theirs], goal
  }
  END {
    printf "%d MiB inputs, median of %d runs, output to /dev/null\n\n", mib, runs
    print "| work | tapewise | against | its time | ratio | goal |"
    print "|---|---|---|---|---|---|"
    row("`-a` on the tape of the text", "decode", "tr-text", "<= 0.5")
    row("`-f` on the text", "encode", "tr-text", "<= 1.0")
    row("listing of the binary tape", "list-binary", "xxd-binary", "<= 0.1")
    row("listing of random bytes", "list-random", "xxd-random", "<= 0.25")
    row("`-f` on 1 KiB (start-up)", "encode-small", "tr-small", "<= 1.2")
    printf "\nfloor, a 64 KiB copy: %.4f s for the text, %.4f s for its tape\n", \
      median["copy-text"], median["copy-tape"]
  }' <<<"$timings"

echo
echo "| mode | peak memory, 1 KiB | peak memory, $((size >> 20)) MiB |"
echo "|---|---|---|"
echo "| \`-f\` | $(peak "$tapewise" -f <"$data/small.txt") KiB | $(peak "$tapewise" -f <"$data/text.txt") KiB |"
echo "| \`-a\` | $(peak "$tapewise" -a <"$data/small.txt") KiB | $(peak "$tapewise" -a <"$data/text.tape") KiB |"
echo "| listing | $(peak "$tapewise" <"$data/small.txt") KiB | $(peak "$tapewise" <"$data/random.bin") KiB |"

echo
"$build/benchmarks/tapewise_bench" --benchmark_min_time="$min_time" 2>&1
