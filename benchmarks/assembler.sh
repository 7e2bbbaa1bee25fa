#!/usr/bin/env bash
# Times the assembler as a user meets it, each a whole process, against
# `true` run the same way (the cost of starting any program): tapewise-asm
# on spacewar.mac, tapewise-report --source on spacewar.rim (where the
# report has --source), and tapewise-asm on a source of 4096 random words
# made here, against spacewar's time (goal: at most 5 x).
#
#   benchmarks/assembler.sh [BUILD_DIR [RUNS]]   # default build/release, 11 runs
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
asm=$build/tapewise-asm
report=$build/tapewise-report
spacewar=tests/data/spacewar
inputs=$build/bench-inputs/assembler
mkdir -p "$inputs"

# 4096 words at 0-7777, the same every time: memory references to tags
# before and after, immediates, skips and operates, and plain numbers; a
# tag on every fourth word. It fills the field, so the loader has no room:
# both sources are punched --rim, which only spares the loader.
random_source=$inputs/random4096.mac
if [[ ! -f $random_source ]]; then
  awk 'BEGIN {
    srand(4096)
    split("lac dac add sub lio dio and ior xor sad sas idx isp dap dip jmp jsp", refs, " ")
    split("cla,cli,cma,hlt,clf 1,stf 2,sza,sma,spa,spi,szo,sza sma-szf,cla cli,lat", ops, ",")
    print "random words"
    print "0/"
    for (i = 0; i < 4096; ++i) {
      tag = i % 4 == 0 ? sprintf("t%d,", i / 4) : ""
      kind = int(rand() * 4)
      if (kind == 0) word = sprintf("%s t%d", refs[1 + int(rand() * 17)], int(rand() * 1024))
      else if (kind == 1) word = sprintf("%s i t%d+%o", refs[1 + int(rand() * 17)], int(rand() * 1024), int(rand() * 3))
      else if (kind == 2) word = ops[1 + int(rand() * 14)]
      else word = sprintf("law %o", int(rand() * 4096))
      printf "%s\t%s\n", tag, word
    }
    print "\tstart 0"
  }' >"$random_source"
fi

commands=$build/bench-assembler-commands
{
  printf 'true\t%s\ttrue\n' "$spacewar/spacewar.mac"
  printf 'asm-spacewar\t%s\t%s --rim\n' "$spacewar/spacewar.mac" "$asm"
  printf 'asm-spacewar-loader\t%s\t%s\n' "$spacewar/spacewar.mac" "$asm"
  printf 'asm-random\t%s\t%s --rim\n' "$random_source" "$asm"
  if "$report" --help | grep -q -- '--source'; then
    printf 'report-source\t%s\t%s --source\n' "$spacewar/spacewar.rim" "$report"
  fi
} >"$commands"
timings=$("$build/benchmarks/tapewise_timeit" "$runs" <"$commands")

awk -v runs="$runs" '
  { median[$1] = $2 }
  function row(work, name, against, goal) {
    if (!(name in median)) return
    printf "| %-40s | %8.5f s | %6.2f x true | %7s | %-10s |\n", work, median[name], \
      median[name] / median["true"], \
      against == "" ? "" : sprintf("%.2f x", median[name] / median[against]), goal
  }
  END {
    printf "\nThe assembler, each a whole process, median of %d runs, output to /dev/null:\n\n", runs
    print "| work | time | against true | against spacewar | goal |"
    print "|---|---|---|---|---|"
    row("`true`", "true", "", "")
    row("`tapewise-asm --rim spacewar.mac`", "asm-spacewar", "", "")
    row("`tapewise-asm spacewar.mac` (the loader)", "asm-spacewar-loader", "asm-spacewar", "")
    row("`tapewise-asm --rim` on 4096 random words", "asm-random", "asm-spacewar", "<= 5 x")
    row("`tapewise-report --source spacewar.rim`", "report-source", "", "")
  }' <<<"$timings"
