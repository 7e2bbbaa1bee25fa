#!/usr/bin/env bash
# tapewise-compare against the PDP-1 simulator: the tapes it calls the same
# program load the same words where the simulator loads them (each tape's
# loader left out), and for tapes it calls different, the addresses it
# names are those where the simulator's words differ, each word shown as
# the simulator's "examine -m" shows it there.
#
# The tapes: spacewar.rim (blocks behind its own loader); its source
# punched again by tapewise-asm in blocks behind tapewise's loader, and as
# read-in pairs; and its memory with the word at 101, 422767 (sub 2767),
# patched to 402767 (add 2767), punched as read-in pairs.
#
#   compare_check.sh TAPEWISE_COMPARE TAPEWISE_REPORT TAPEWISE_ASM SPACEWAR_RIM
set -euo pipefail
usage="usage: compare_check.sh TAPEWISE_COMPARE TAPEWISE_REPORT TAPEWISE_ASM SPACEWAR_RIM"
# Before simulator.sh moves to its work folder.
report_binary=$(realpath "${2:?$usage}")
asm_binary=$(realpath "${3:?$usage}")
spacewar_rim=$(realpath "${4:?$usage}")
# shellcheck source=tests/pdp1/simulator.sh
source "$(dirname "$0")/simulator.sh"
compare=("${tapewise[@]}")
# shellcheck disable=SC2206  # meant to split at spaces
report=(${TAPEWISE_TEST_EMULATOR:-} "$report_binary")
# shellcheck disable=SC2206
asm=(${TAPEWISE_TEST_EMULATOR:-} "$asm_binary")
export LC_ALL=C

cp "$spacewar_rim" spacewar.rim
"${report[@]}" --source spacewar.rim >spacewar.mac || fail "tapewise-report --source spacewar.rim"
"${asm[@]}" -o again.bin spacewar.mac || fail "tapewise-asm spacewar.mac"
"${asm[@]}" --rim -o again.rim spacewar.mac || fail "tapewise-asm --rim spacewar.mac"
# spacewar's own loader, 7751-7775, is left out: the program's memory alone.
"${report[@]}" --memory spacewar.rim | grep -vE '^77(5[1-7]|6[0-7]|7[0-5]):' |
  sed 's/^101:\t422767$/101:\t402767/' >patched.memory
grep -q $'^101:\t402767$' patched.memory || fail "the word at 101 was not patched"
"${asm[@]}" --memory --start 4 --rim -o patched.rim patched.memory || fail "tapewise-asm --memory"

# loaded TAPE HOW: the words the simulator's "HOW TAPE" loads, as
# ADDRESS<tab>WORD lines in TAPE.words, but zeros (where memory starts),
# and TAPE.simulator.sim for examine -m at each address.
loaded() {
  local name=${1//./-}
  cat >"$name.sim" <<SIM
set console log=$name.log
$2 $1 0
examine 0-7777
quit
SIM
  simulate "$name"
  grep -E $'^[0-7]+:\t' "$name.log" | sed 's/:\t/\t/' | grep -v $'\t000000$' >"$1.words" || true
  [[ -s $1.words ]] || fail "$1: the simulator loaded nothing"
}

# The words of TAPE.words in TAPE.program, but at the addresses of the
# loaders, 7741-7775 (4065-4093).
program_of() {
  awk -F'\t' '{ a = 0; for (i = 1; i <= length($1); i++) a = a * 8 + substr($1, i, 1)
    if (a < 4065 || a > 4093) print }' "$1.words" >"$1.program"
}

loaded spacewar.rim "load -b"
loaded again.bin "load -b"
loaded again.rim load
loaded patched.rim load
for tape in spacewar.rim again.bin again.rim patched.rim; do program_of "$tape"; done

# Called the same: the same words, the loaders left out.
for tape in again.bin again.rim; do
  status=0
  out=$("${compare[@]}" spacewar.rim "$tape") || status=$?
  ((status == 0)) || fail "tapewise-compare spacewar.rim $tape: status $status, not 0: $out"
  same "spacewar.rim and $tape: the words the simulator loads" spacewar.rim.program "$tape.program"
done

# Called different: the addresses named are where the simulator's words
# differ, and the words as it shows them there.
status=0
"${compare[@]}" spacewar.rim patched.rim >patched.out || status=$?
((status == 1)) || fail "tapewise-compare spacewar.rim patched.rim: status $status, not 1"
sed -n 's/^word: \([0-7]*\): .*/\1/p' patched.out >named
{ diff spacewar.rim.program patched.rim.program || true; } | sed -n 's/^[<>] \([0-7]*\)\t.*/\1/p' | sort -u >differ
same "the addresses tapewise-compare names, against those where the simulator's words differ" \
  differ named
[[ -s named ]] || fail "tapewise-compare names no word of spacewar.rim and patched.rim"
{
  echo "set console log=shown.log"
  while read -r address; do
    for tape in spacewar.rim patched.rim; do
      how="load"
      [[ $tape == spacewar.rim ]] && how="load -b"
      echo "$how $tape 0"
      echo "examine -m $address"
    done
  done <named
  echo quit
} >shown.sim
simulate shown
# ADDRESS<tab>A's<tab>B's: the simulator's two lines for an address as one;
# tapewise-compare's word, and its instruction where that is not the word.
grep -E $'^[0-7]+:\t' shown.log | sed 's/:\t/\t/' | paste - - | cut -f1,2,4 >shown.simulator
sed -n 's/^word: \([0-7]*\): A \(.*\), B \(.*\)$/\1\t\2\t\3/p' patched.out |
  awk -F'\t' -v OFS='\t' '{ for (i = 2; i <= 3; i++) { n = index($i, " "); if (n > 0) $i = substr($i, n + 1) }
    print }' >shown.compare
same "each differing word as tapewise-compare gives it, against the simulator's examine -m" \
  shown.simulator shown.compare

finish
