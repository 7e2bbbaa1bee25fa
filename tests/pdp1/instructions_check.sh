#!/usr/bin/env bash
# tapewise::instruction against the PDP-1 simulator's "examine -m", as
# simh's pdp1 shows it: every one of the 262144 words, a field of 4096 at a
# time, deposited at addresses 0-7777 and examined; each line must be what
# tapewise_instructions prints for the same words.
# Usage: instructions_check.sh TAPEWISE_INSTRUCTIONS_BINARY (see
# simulator.sh, which runs it as "${tapewise[@]}").
set -euo pipefail
# shellcheck source=tests/pdp1/simulator.sh
source "$(dirname "$0")/simulator.sh"

echo "== 5. every word as an instruction, by the simulator and by tapewise"
for ((first = 0; first < 01000000; first += 010000)); do
  name="$(printf 'words%06o' "$first")"
  awk -v first="$first" 'BEGIN {
    for (address = 0; address < 4096; address++) printf "d %o %o\n", address, first + address
    print "examine -m 0-7777"
    print "quit"
  }' >"$name.sim"
  simulate "$name"
  # The examined words, "100:<tab>LAC 100", and nothing the simulator says
  # around them.
  { grep -E $'^[0-7]+:\t' "$name.out" || true; } >"$name.simulator"
  "${tapewise[@]}" "$(printf '%o' "$first")" 10000 >"$name.tapewise"
  if ! cmp -s "$name.simulator" "$name.tapewise"; then
    fail "words $(printf '%06o' "$first") to $(printf '%06o' $((first + 07777))):" \
      "the first differences, word: simulator | tapewise"
    paste "$name.simulator" "$name.tapewise" | awk -F'\t' -v first="$first" '
      ($2 != $4 || $1 != $3) && ++shown <= 10 {
        address = 0
        for (i = 1; i < length($1); i++) address = address * 8 + substr($1, i, 1)
        printf "  %06o: %s | %s\n", first + address, $2, $4
      }'
  fi
  rm -f "$name.sim" "$name.out" "$name.log" "$name.simulator" "$name.tapewise"
done

finish
