#!/usr/bin/env bash
# Times tapewise-merge on three reads of a 1 MiB program tape (spacewar.rim
# over and over, each read damaged at about one frame in a thousand of its
# own), against listing one read with tapewise ten times: the goal is at
# most 1 x, the merge of the three no slower than ten listings of one.
# Each run is a whole process, timed by tapewise_timeit; the merged tape
# must be the tape the reads were made from.
#
#   benchmarks/merge.sh [BUILD_DIR [RUNS]]   # default build/release, 11 runs
#
# benchmarks/run.sh calls it with its own build. Without BUILD_DIR it
# builds the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
runs=${2:-11}
if [[ -z $build ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
  build=build/release
fi
inputs=$build/bench-inputs/merge
mkdir -p "$inputs"
[[ -f $inputs/read3 ]] ||
  "$build/benchmarks/tapewise_make_reads" tests/data/spacewar/spacewar.rim $((1 << 20)) "$inputs"
"$build/tapewise-merge" -q -o "$inputs/merged" "$inputs/read1" "$inputs/read2" "$inputs/read3"
cmp -s "$inputs/merged" "$inputs/tape" ||
  { echo "tapewise-merge: the merged tape is not the tape the reads were made from"; exit 1; }

timings=$({
  printf 'merge-3\t/dev/null\t%s -q -o /dev/null %s %s %s\n' "$build/tapewise-merge" \
    "$inputs/read1" "$inputs/read2" "$inputs/read3"
  printf 'list-1\t%s\t%s\n' "$inputs/read1" "$build/tapewise"
} | "$build/benchmarks/tapewise_timeit" "$runs")
echo
awk -v runs="$runs" '
  { median[$1] = $2; peak[$1] = $4 }
  END {
    printf "tapewise-merge, three reads of a 1 MiB program tape, median of %d runs:\n\n", runs
    print "| work | median | peak memory | vs ten listings | goal |"
    print "|---|---|---|---|---|"
    printf "| merge of three reads | %.4f s | %d KiB | %.2f x | <= 1 x |\n", median["merge-3"], \
      peak["merge-3"], median["merge-3"] / (10 * median["list-1"])
    printf "| listing of one read | %.4f s | %d KiB | | |\n", median["list-1"], peak["list-1"]
  }' <<<"$timings"
