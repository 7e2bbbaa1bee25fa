#!/usr/bin/env bash
# Tapes given back as MACRO source by tapewise-report --source and punched
# again by tapewise-asm, against the tapes themselves, as the PDP-1 (simh's
# pdp1) loads them:
#  1. spacewar.rim, a tape of blocks behind its loader, and its source
#     punched in blocks behind tapewise's loader: booted from the reader up
#     to a breakpoint at the start, 4, both leave the same memory at every
#     address but the two loaders' own;
#  2. examples/program.rim, read-in pairs only, and its source punched
#     with --rim, as its header says: loaded by "load", both leave the same
#     memory at every address, and the same PC, the start;
#  3. the good tapes that tapewise_program_tapes punches for
#     Pdp1.ProgramTapes (read-in pairs, blocks, blocks of one word), each
#     loaded as that check loads it, and its source punched with --rim and
#     loaded by "load": the same memory, but for a block tape's loader at
#     the addresses its read-in part loads, and the same PC;
#  4. the sequence break, which the source follows from 3 only where the
#     program runs an esm: a program that turns it on and types a
#     character is broken into at 3 (a hlt, so the PC is 4) with its PC
#     kept at 1, and its source has the word at 3 as an instruction; the
#     same program with a cla for the esm stays in its loop, 1 left as
#     loaded, and its source has the word at 3 in octal.
# Usage: source_check.sh TAPEWISE_REPORT TAPEWISE_ASM TAPEWISE_PROGRAM_TAPES
# (see simulator.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
spacewar_rim="$here/../data/spacewar/spacewar.rim"
program_rim="$here/../../examples/program.rim"
# Before simulator.sh moves to its work folder.
usage="usage: source_check.sh TAPEWISE_REPORT TAPEWISE_ASM TAPEWISE_PROGRAM_TAPES"
asm_binary=$(realpath "${2:?$usage}")
tapes_binary=$(realpath "${3:?$usage}")
# shellcheck source=tests/pdp1/simulator.sh
source "$here/simulator.sh"
report=("${tapewise[@]}")
# shellcheck disable=SC2206  # meant to split at spaces
asm=(${TAPEWISE_TEST_EMULATOR:-} "$asm_binary")
# shellcheck disable=SC2206  # meant to split at spaces
tapes_tool=(${TAPEWISE_TEST_EMULATOR:-} "$tapes_binary")

# Spacewar's loader is at 7751-7775 and keeps what it reads of a block at
# 7776 and 7777; tapewise's, 29 words, ends at 7775.
loaders_first=07741
loaders_last=07777

# run NAME HOW TAPE: loads TAPE (see examine_loaded); NAME.memory leaves
# out the loaders' addresses where it was booted.
run() {
  if [[ $2 == boot ]]; then
    examine_loaded "$1" "$2" "$3" "$loaders_first" "$loaders_last"
  else
    examine_loaded "$1" "$2" "$3"
  fi
}

echo "== 1. spacewar.rim, given back as source and punched in blocks"
cp "$spacewar_rim" spacewar.rim
"${report[@]}" --source spacewar.rim >spacewar.mac || fail "tapewise-report --source spacewar.rim"
"${asm[@]}" -o again.tape spacewar.mac || fail "tapewise-asm of spacewar.rim's source"
run spacewar boot spacewar.rim
run again boot again.tape
same "spacewar.rim's source punched again, booted, against spacewar.rim" spacewar.memory again.memory
# Spacewar loads 2537 words; most are not zero.
(($(grep -cv $'\t000000$' spacewar.memory) > 2000)) || fail "spacewar: too little memory loaded"
[[ $(cat again.pc) == 000004 ]] || fail "again.tape: the PC is not 4: $(cat again.pc)"

echo "== 2. program.rim, given back as source and punched with --rim"
cp "$program_rim" program.rim
"${report[@]}" --source program.rim >program.mac || fail "tapewise-report --source program.rim"
grep -q 'tapewise-asm --rim' program.mac || fail "program.mac does not say to assemble it with --rim"
"${asm[@]}" --rim -o again.rim program.mac || fail "tapewise-asm --rim of program.rim's source"
run program load program.rim
run again-rim load again.rim
same "program.rim's source punched again, loaded, against program.rim" program.memory again-rim.memory
same "the start of program.rim and of its source punched again" program.pc again-rim.pc
grep -qE $'^100\t220120$' program.memory || fail "program.rim: lio 120 is not at 100"

echo "== 3. the tapes of Pdp1.ProgramTapes, given back as source and punched with --rim"
mkdir tapes
(cd tapes && "${tapes_tool[@]}" . 28) || fail "tapewise_program_tapes"
# The good tapes in field 0: "NAME LOAD 0 START".
compared=0
while read -r tape how field start _; do
  [[ $field == 0 && $start != damaged ]] || continue
  name=${tape%.*}
  cp "tapes/$tape" "$tape"
  "${report[@]}" --source "$tape" >"$name.mac" || fail "tapewise-report --source $tape"
  "${asm[@]}" --rim -o "$name.again" "$name.mac" || fail "tapewise-asm --rim of $tape's source"
  run "$name" "$how" "$tape"
  run "$name-again" load "$name.again"
  # A block tape's loader is the read-in part's ("read-in: ..., addresses
  # 7700-7717, jmp 7700"), left out of both; a read-in tape has none.
  first=1 last=0
  if [[ $how == load-b ]]; then
    range=$("${report[@]}" "$tape" | sed -n 's/^read-in: .*, addresses \([0-7]*\)-\([0-7]*\),.*/\1 \2/p')
    read -r first last <<<"$range"
  fi
  for memory in "$name" "$name-again"; do
    while IFS=$'\t' read -r address word; do
      ((8#$address >= 8#$first && 8#$address <= 8#$last)) || printf '%s\t%s\n' "$address" "$word"
    done <"$memory.memory" >"$memory.program"
  done
  same "$tape's source punched again, by load, against $tape by $how" "$name.program" "$name-again.program"
  same "the start of $tape and of its source punched again" "$name.pc" "$name-again.pc"
  [[ $((8#$(cat "$name.pc"))) == $((8#$start)) ]] || fail "$tape: the PC is $(cat "$name.pc"), not $start"
  compared=$((compared + 1))
done <tapes/tapes
((compared == 3)) || fail "$compared tapes of tapewise_program_tapes compared, not 3"

echo "== 4. the sequence break, entered at 3 where an esm turns it on"
# break_program NAME FIRST: 1 holds 777 to be overwritten, 3 a hlt; at 100
# FIRST, then tyo-i (the typewriter's done asks for a break) and a jmp to
# itself. The simulator runs 2000 steps at most.
break_program() {
  printf '%s\n' "$1" "1/" $'\t777' "3/" $'\thlt' "100/" $'\t'"$2" $'\ttyo-i' $'a,\tjmp a' "start 100" >"$1.mac"
  "${asm[@]}" --rim -o "$1.rim" "$1.mac" || fail "tapewise-asm --rim of $1.mac"
  cat >"$1.sim" <<EOF
set console log=$1.log
load $1.rim
step 2000
examine 1
examine pc
quit
EOF
  simulate "$1"
  sed -n 's/^1:\t*//p' "$1.log" | tail -1 >"$1.saved"
  sed -n 's/^PC:\t*//p' "$1.log" | tail -1 >"$1.pc"
  "${report[@]}" --source "$1.rim" >"$1.source" || fail "tapewise-report --source $1.rim"
}
break_program on esm
[[ $(cat on.pc) == 000004 ]] || fail "esm: the break did not run the hlt at 3: PC $(cat on.pc)"
[[ $(cat on.saved) == 000102 ]] || fail "esm: the break did not keep the PC at 1: $(cat on.saved)"
grep -q $'^j0003,\thlt$' on.source || fail "esm: the source does not follow 3: $(grep -A1 '^3/' on.source)"
break_program off cla
[[ $(cat off.pc) == 000102 ]] || fail "no esm: the program left its loop: PC $(cat off.pc)"
[[ $(cat off.saved) == 000777 ]] || fail "no esm: 1 was changed: $(cat off.saved)"
grep -q $'^\t760400\t\t\t/ hlt$' off.source || fail "no esm: the source runs 3: $(grep -A1 '^3/' off.source)"

finish
