#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target, one after the other, for
# TAPEWISE_FUZZ_SECONDS seconds (default 60) from a copy of its seed corpus
# in a temporary folder, so that nothing new lands in the repository. A
# finding stops the script with the target's report; the failing input is
# left in build/fuzz/findings/.
#
#   TAPEWISE_FUZZ_SECONDS=10 scripts/fuzz.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${TAPEWISE_FUZZ_SECONDS:-60}
targets=("$@")
((${#targets[@]} > 0)) || targets=(encoder decoder lister unlist program command_line assembler merge report)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/findings
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in "${targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$scratch/$target"
  echo "fuzz_$target: $seconds s from $(ls "$scratch/$target" | wc -l) seeds"
  if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ "$scratch/$target" \
    >"$scratch/$target.log" 2>&1; then
    cat "$scratch/$target.log"
    echo "fuzz_$target: FINDING (input in build/fuzz/findings/)"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/$target.log"
done
