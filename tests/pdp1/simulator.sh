# shellcheck shell=bash
# What the checks of tapewise against the PDP-1 share, sourced by each
# *_check.sh here: the simulator run from command files with limits, what
# the machine typed, a tape read a frame at a time by a PDP-1 program, and
# the tally of failures. Each check is run as CHECK TAPEWISE_BINARY, and
# exits 77 (skipped) when pdp1 is not installed (on Debian and Ubuntu:
# apt-get install simh). TAPEWISE_TEST_EMULATOR, when set, is a command
# (split at spaces) that runs tapewise, such as
# "qemu-s390x -L /usr/s390x-linux-gnu"; the simulator runs as it is.
#
#   source "$(dirname "$0")/simulator.sh"   # sets tapewise, and cds to a work folder
#   ...checks, calling fail and same...
#   finish

if (($# < 1)); then
  echo "usage: $0 TAPEWISE_BINARY [MORE...]" >&2
  exit 2
fi
if ! command -v pdp1 >/dev/null; then
  echo "SKIPPED: the PDP-1 simulator pdp1 is not installed (apt-get install simh)"
  exit 77
fi
# The checks that source this run tapewise as "${tapewise[@]}".
# shellcheck disable=SC2206,SC2034  # meant to split at spaces; used there
tapewise=(${TAPEWISE_TEST_EMULATOR:-} "$(realpath "$1")")

work="$(mktemp -d "${TMPDIR:-/tmp}/tapewise-pdp1.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The simulator is given plain file names, so it runs in the work folder.
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# same WHAT EXPECTED ACTUAL: two files must hold the same bytes; od -c shows
# where they differ.
same() {
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    diff <(od -An -c "$2") <(od -An -c "$3") | head -40 || true
  fi
}

# simulate NAME: runs the command file NAME.sim, which must end with quit (at
# the end of its input the simulator prompts for ever). Each file it writes,
# its output NAME.out, its console log NAME.log and the punch, is held to
# 1 MiB, and the run to 20 seconds.
simulate() {
  rm -f "$1.log"
  if ! (ulimit -f 1024 && timeout 20 pdp1 "$1.sim" </dev/null >"$1.out" 2>&1); then
    fail "$1: the simulator did not finish within its limits; its last words:"
    tail -c 2000 "$1.out"
    exit 1
  fi
}

# typed NAME PC: writes to NAME.typed what the machine typed between the
# command file's "echo ==typed" and its halt with the PC at the address
# given. The console log has the typed text and the simulator's messages in
# order; the stop message starts on a new line of its own.
typed() {
  local log halt=$'\nHALT instruction, PC: '"$2"
  log="$(head -c 1048576 "$1.log")"
  if [[ "$log" != *$'==typed\n'*"$halt"* ]]; then
    fail "$1: the machine did not halt at $2; its log ends:"
    tail -c 2000 <<<"$log"
    exit 1
  fi
  log="${log#*$'==typed\n'}"
  printf '%s' "${log%%"$halt"*}" >"$1.typed"
}

# hex FILE: its bytes in hex, one a line.
hex() { od -An -v -tx1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }

# read_tape NAME TAPE: a PDP-1 program reads TAPE a frame at a time, stores
# each frame from address 2000 on, punches it into NAME.punched and types it,
# and halts after the tape's length. Then the frames are examined, and
# NAME.memory gets them in hex, one a line.
read_tape() {
  local length
  length="$(wc -c <"$2")"
  # Stored frames stay below 010000, where a pointer would be indirect.
  ((length > 0 && length < 04000)) || { fail "$2 has $length frames"; exit 1; }
  rm -f "$1.punched"
  cat >"$1.sim" <<EOF
set console log=$1.log
attach -r ptr $2
attach ptp $1.punched
; a frame: 100 rpa i, 101 dio i 120, 102 ppa i, 103 tyo i
d 100 730001
d 101 330120
d 102 730005
d 103 730003
; the next: 104 idx 120, 105 isp 121, 106 jmp 100, 107 hlt
d 104 440120
d 105 460121
d 106 600100
d 107 760400
; 120 holds where the next frame goes; 121 counts up from minus the number
; of frames, 777777 - n in one's complement, and is positive after the last
d 120 2000
d 121 $(printf '%06o' $((0777777 - length)))
echo ==typed
run 100
echo ==memory
examine 2000-$(printf '%o' $((02000 + length - 1)))
quit
EOF
  simulate "$1"
  typed "$1" 000110
  # Lines such as "2000:<tab>000274"; a word that is not a frame shows whole.
  local word
  sed -n '/^==memory$/,$p' "$1.log" | { grep -E $'^[0-7]+:\t[0-7]+$' || true; } |
    while IFS=$': \t' read -r _ word; do
      if ((8#$word > 0377)); then echo "$word"; else printf '%02x\n' $((8#$word)); fi
    done >"$1.memory"
}

# examine_loaded NAME HOW TAPE [FIRST LAST]: loads TAPE with "load" or
# "load -b", or boots it from the reader ("boot") up to a breakpoint at 4,
# then examines every address and the PC. NAME.memory gets a line
# "ADDRESS<tab>WORD" for each address, less those from FIRST to LAST (octal)
# where they are given, as a loader's own addresses, which differ from
# tape to tape by design; NAME.pc gets the PC.
examine_loaded() {
  local how first=${4:-1} last=${5:-0}
  case $2 in
    load) how="load $3" ;;
    load-b) how="load -b $3" ;;
    boot) how=$'attach -r ptr '"$3"$'\nbreak 4\nboot ptr' ;;
    *)
      fail "examine_loaded: no way to load called $2"
      return
      ;;
  esac
  cat >"$1.sim" <<EOF
set console log=$1.log
$how
echo ==memory
examine 0-7777
echo ==end
examine pc
quit
EOF
  simulate "$1"
  sed -n '/^==memory$/,/^==end$/p' "$1.log" | { grep -E $'^[0-7]+:\t' || true; } |
    while IFS=$': \t' read -r address word; do
      ((8#$address >= 8#$first && 8#$address <= 8#$last)) || printf '%s\t%s\n' "$address" "$word"
    done >"$1.memory"
  sed -n 's/^PC:\t*//p' "$1.log" | tail -1 >"$1.pc"
}

# finish: the end of a check, its exit status the failures' count.
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
