#!/usr/bin/env bash
# Program tapes against the PDP-1 simulator: tapes that
# tapewise_program_tapes punches are loaded with "load" or "load -b", into
# field 0 and another, and what tapewise-report says they load (--memory,
# --disassemble, the start) must be what the simulator's "examine" and
# "examine -m" show; damaged tapes the simulator refuses, and the report
# must name the block and the frame.
#
# A block tape with a bit of a word or of its checksum changed, listed by
# tapewise and read back by tapewise-unlist --mend-checksums, must load as a
# good tape does, the changed word and all.
#
#   program_tapes_check.sh TAPEWISE_REPORT TAPEWISE_PROGRAM_TAPES TAPEWISE TAPEWISE_UNLIST
source "$(dirname "$0")/simulator.sh"
# shellcheck disable=SC2206  # meant to split at spaces
tapes_tool=(${TAPEWISE_TEST_EMULATOR:-} "$(realpath "$2")")
# shellcheck disable=SC2206
lister=(${TAPEWISE_TEST_EMULATOR:-} "$(realpath "$3")")
# shellcheck disable=SC2206
unlister=(${TAPEWISE_TEST_EMULATOR:-} "$(realpath "$4")")
report=("${tapewise[@]}")

"${tapes_tool[@]}" . 28 || { fail "tapewise_program_tapes"; finish; }

for damaged in data-bit.bin checksum-bit.bin; do
  "${lister[@]}" <"$damaged" | "${unlister[@]}" --mend-checksums >"mended-$damaged" ||
    fail "mended-$damaged: the pipeline failed"
  start=$("${report[@]}" "mended-$damaged" | sed -n 's/^start: //p')
  echo "mended-$damaged load-b 0 $start" >>tapes
done

# load NAME TAPE LOAD FIELD: the simulator loads TAPE, then examines the
# field's every address, plainly and as instructions, and the PC. NAME.log
# has its words.
load() {
  local switch="" first last
  [[ $3 == load-b ]] && switch="-b"
  first=$(printf '%o' $((8#$4)))
  last=$(printf '%o' $((8#$4 + 07777)))
  cat >"$1.sim" <<SIM
set console log=$1.log
load $switch $2 $4
echo ==memory
examine $first-$last
echo ==instructions
examine -m $first-$last
echo ==pc
examine pc
quit
SIM
  simulate "$1"
}

# section NAME HEADING: the lines of the log after "==HEADING" up to the
# next heading, with the simulator's own words left out.
section() {
  sed -n "/^==$2\$/,/^==/p" "$1.log" | grep -E $'^[0-7]+:\t' || true
}

while read -r tape how field rest; do
  name="${tape%.*}-$how-$field"
  load "$name" "$tape" "$how" "$field"
  field_number=$((8#$field >> 12))
  if [[ $rest != damaged* ]]; then
    if grep -qE 'error' "$name.out"; then fail "$name: the simulator refused it:"; grep error "$name.out"; fi
    # The simulator's memory starts at zero: the words it shows that are
    # not zero must be the report's that are not zero.
    section "$name" memory | grep -v $'\t000000$' >"$name.simulator-memory"
    "${report[@]}" --memory --field "$field_number" "$tape" | grep -v $'\t000000$' >"$name.report-memory" ||
      fail "$name: tapewise-report --memory failed"
    same "$name: the memory loaded" "$name.simulator-memory" "$name.report-memory"
    [[ -s $name.report-memory ]] || fail "$name: no memory loaded"
    # Each loaded address as an instruction.
    "${report[@]}" --disassemble --field "$field_number" "$tape" >"$name.report-instructions" ||
      fail "$name: tapewise-report --disassemble failed"
    section "$name" instructions |
      awk -F'\t' 'NR == FNR { loaded[$1] = 1; next } $1 in loaded' "$name.report-instructions" - \
        >"$name.simulator-instructions"
    same "$name: the instructions" "$name.simulator-instructions" "$name.report-instructions"
    # The start: the PC the simulator leaves, the field added.
    pc=$(sed -n 's/^PC:\t*//p' "$name.log" | tail -1)
    start=$("${report[@]}" --field "$field_number" "$tape" | sed -n 's/^start: //p')
    [[ $((8#$pc)) == $((8#$start)) && $((8#$start)) == $((8#$field + 8#$rest)) ]] ||
      fail "$name: the simulator starts at $pc, the report at $start, the tape at $rest"
    "${report[@]}" "$tape" >/dev/null || fail "$name: the report says the tape is damaged"
  else
    read -r _ block frame <<<"$rest"
    grep -qE '(Checksum|Format) error' "$name.out" ||
      fail "$name: the simulator did not refuse it: $(tail -3 "$name.out")"
    status=0
    "${report[@]}" "$tape" >"$name.report" || status=$?
    ((status == 1)) || fail "$name: tapewise-report exits $status, not 1"
    grep -E "^fault: frame $frame: .*block $block\b" "$name.report" >/dev/null ||
      { fail "$name: no fault at frame $frame of block $block:"; grep fault "$name.report"; }
  fi
done <tapes

finish
