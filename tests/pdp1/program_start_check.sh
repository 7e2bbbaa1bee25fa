#!/usr/bin/env bash
# Where a program tape starts, against the PDP-1 simulator's "boot ptr",
# which reads the read-in part and runs what it loaded, as the machine
# does. Where tapewise-report says "start: N", the simulator must reach N
# (a breakpoint there stops it); where it says the start is unknown, the
# simulator must stop inside the loader that the first read-in part loads,
# at the end of the tape or on a bad block, and reach no program.
# The tapes: spacewar; examples/program.rim, a small read-in tape, with
# spacewar after it, where the boot runs the first tape's program; spacewar
# cut at frame 4000, inside a block; and that with a whole spacewar
# spliced on.
#
#   program_start_check.sh TAPEWISE_REPORT PROGRAM_RIM SPACEWAR_RIM
program_rim="$(realpath "$2")"
spacewar="$(realpath "$3")"
source "$(dirname "$0")/simulator.sh"
report=("${tapewise[@]}")

cp "$spacewar" spacewar.rim
cat "$program_rim" "$spacewar" >after-read-in.rim
head -c 4000 "$spacewar" >cut.rim
cat cut.rim "$spacewar" >spliced.rim

# boot NAME TAPE [BREAK]: boots TAPE, stopping at BREAK if it is reached;
# NAME.log ends with the PC where it stopped.
boot() {
  {
    echo "set console log=$1.log"
    echo "attach -r ptr $2"
    [[ -n ${3:-} ]] && echo "break $3"
    echo "boot ptr"
    echo "echo ==stopped"
    echo "examine pc"
    echo "quit"
  } >"$1.sim"
  simulate "$1"
}

# The PC where the simulator stopped, in octal.
stopped_at() { sed -n '/^==stopped$/,$s/^PC:\t*//p' "$1.log" | tail -1; }

check() {
  local name="${1%.rim}" start first last
  "${report[@]}" "$1" >"$name.report" || true
  start="$(sed -n 's/^start: //p' "$name.report")"
  if [[ $start =~ ^[0-7]+$ ]]; then
    boot "$name" "$1" "$start"
    grep -q "^Breakpoint, PC: 0*$start " "$name.out" ||
      fail "$name: the report starts it at $start, the simulator does not get there: $(grep -E 'PC:' "$name.out" | head -1)"
  elif [[ $start == "unknown: "* ]]; then
    # The loader's addresses, from the first read-in line.
    read -r first last < <(sed -n 's/^read-in: .*, addresses \([0-7]*\)-\([0-7]*\), jmp .*/\1 \2/p' \
      "$name.report" | head -1)
    boot "$name" "$1"
    local pc
    pc="$(stopped_at "$name")"
    grep -qE '^(I/O error|HALT instruction), PC: ' "$name.out" &&
      ((8#$pc >= 8#$first && 8#$pc <= 8#$last + 1)) ||
      fail "$name: the report says the start is unknown ($start); the simulator stopped at $pc: $(grep -E 'PC:' "$name.out" | head -1)"
  else
    fail "$name: the report's start is neither a start nor unknown in a loader: $start"
  fi
}

for tape in spacewar.rim after-read-in.rim cut.rim spliced.rim; do check "$tape"; done
# What the report says of each, as the checks above take it.
grep -q '^start: 4$' spacewar.report || fail "spacewar: $(grep '^start' spacewar.report)"
grep -q '^start: 100$' after-read-in.report || fail "after-read-in: $(grep '^start' after-read-in.report)"
grep -q '^start: unknown: .*7751, starts its loader$' cut.report || fail "cut: $(grep '^start' cut.report)"

finish
