#!/usr/bin/env bash
# tapewise against the PDP-1 itself, as simulated by simh's pdp1:
#  1. a text with both cases, digits, every printable character, tabs, blank
#     lines and backspaces, punched by tapewise -f, is read by a PDP-1
#     program a frame at a time: the frames it stores in memory and the copy
#     it punches are the tape, byte for byte, and what it types is the text,
#     less the characters that have no code, with the typewriter's own
#     characters where its table and ours differ;
#  2. where they differ is measured: the machine types every code in both
#     cases, and the codes where that is not what tapewise -a gives must be
#     exactly the list below;
#  3. 18-bit words that the machine punches with ppb, between blank frames
#     punched with ppa, are listed as exactly those words and dots;
#  4. FIO-DEC frames that the machine punches with ppa, one of them with a
#     wrong parity hole, are read back by tapewise -a as their text, without
#     the bad frame.
# Usage: pdp1_check.sh TAPEWISE_BINARY. Exits 77 (skipped) when pdp1 is not
# installed (on Debian and Ubuntu: apt-get install simh). TAPEWISE_TEST_EMULATOR,
# when set, is a command (split at spaces) that runs tapewise, such as
# "qemu-s390x -L /usr/s390x-linux-gnu"; the simulator runs as it is.
set -euo pipefail

if (($# != 1)); then
  echo "usage: $0 TAPEWISE_BINARY" >&2
  exit 2
fi
if ! command -v pdp1 >/dev/null; then
  echo "SKIPPED: the PDP-1 simulator pdp1 is not installed (apt-get install simh)"
  exit 77
fi
# shellcheck disable=SC2206  # the command is meant to split at spaces
tapewise=(${TAPEWISE_TEST_EMULATOR:-} "$(realpath "$1")")

work="$(mktemp -d "${TMPDIR:-/tmp}/tapewise-pdp1.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The simulator is given plain file names, so it runs in the work folder.
cd "$work"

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

# Where the machine's typewriter and tapewise -a differ, as measured by
# check 2: the code in octal, the case, what the typewriter types and what
# tapewise gives; none is nothing at all.
differences='013 lower none @
040 lower @ ;
056 lower \ ~
003 upper ~ {
004 upper # }
005 upper ! |
011 upper ^ !
013 upper none @
020 upper ` :
056 upper | %
073 upper * #
077 both CRLF LF'

# token CHARACTERS: written as in that list. untoken TOKEN: back, in REPLY.
token() {
  case "$1" in
    '') echo none ;;
    $'\t') echo TAB ;;
    $'\b') echo BS ;;
    ' ') echo SPACE ;;
    *) printf '%s\n' "$1" ;;
  esac
}
untoken() {
  case "$1" in
    none) REPLY='' ;;
    CRLF) REPLY=$'\r\n' ;;
    LF) REPLY=$'\n' ;;
    *) REPLY="$1" ;;
  esac
}

echo "== 1. a text punched by tapewise -f, read, punched and typed by the PDP-1"
IFS= read -r printable <<'EOF'
 !"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~
EOF
text=$'The PDP-1 Reads This Tape\n\n\tDigits:\t0123456789\n'"$printable"$'\n\n\n'
text+=$'Underlined\b\b\b\b\b\b\b\b\b\b__________, with a CR LF line end\r\n'
text+=$'ALL UPPER CASE, all lower case.\n'
printf '%s' "$text" | "${tapewise[@]}" -f >text.tape
read_tape text text.tape
hex text.tape >text.tape.hex
hex text.punched >text.punched.hex
same "the frames in memory are not text.tape" text.tape.hex text.memory
same "the machine's copy of text.tape differs" text.tape.hex text.punched.hex
# What the typewriter should show: the text less the characters with no code
# ($ * \ ^ ` and CR here), the characters of the list as the typewriter has
# them, and the closing frame, which tapewise reads as @.
no_code=$'$*\\^`\r'
declare -A shown
while read -r _ _ simh ours; do
  untoken "$simh"
  simh="$REPLY"
  untoken "$ours"
  shown["$REPLY"]="$simh"
done <<<"$differences"
expected=""
for ((i = 0; i < ${#text}; i++)); do
  c="${text:i:1}"
  [[ "$no_code" == *"$c"* ]] && continue
  expected+="${shown[$c]-$c}"
done
closing='@'
expected+="${shown[$closing]-$closing}"
printf '%s' "$expected" >text.expected
same "the machine did not type the text" text.expected text.typed

echo "== 2. every code in both cases, typed by the PDP-1, against tapewise -a"
# The frame of each code from 000 to 077: the code, and the parity hole
# (0x80) when the code has an even number of ones.
frames=(
  80 01 02 83 04 85 86 07 # 000
  08 89 8a 0b 8c 0d 0e 8f # 010
  10 91 92 13 94 15 16 97 # 020
  98 19 1a 9b 1c 9d 9e 1f # 030
  20 a1 a2 23 a4 25 26 a7 # 040
  a8 29 2a ab 2c ad ae 2f # 050
  b0 31 32 b3 34 b5 b6 37 # 060
  38 b9 ba 3b bc 3d 3e bf # 070
)
# Every code but the shifts (072, 074) and the carriage return (077), each
# followed by a carriage return, in lower case and then, after the upper
# case shift, in upper case: a line of typing for each code and case.
codes=()
for ((code = 0; code < 64; code++)); do
  ((code == 072 || code == 074 || code == 077)) || codes+=("$code")
done
{
  for code in "${codes[@]}"; do printf '%b' "\\x${frames[code]}\\xbf"; done
  printf '\xbc'
  for code in "${codes[@]}"; do printf '%b' "\\x${frames[code]}\\xbf"; done
} >codes.tape
read_tape codes codes.tape
"${tapewise[@]}" -a <codes.tape >codes.ours
mapfile -t simh_lines <codes.typed
mapfile -t our_lines <codes.ours
lines=$((2 * ${#codes[@]}))
if ((${#simh_lines[@]} != lines || ${#our_lines[@]} != lines)); then
  fail "expected $lines lines, the machine typed ${#simh_lines[@]} and tapewise gave ${#our_lines[@]}"
fi
measured=""
crlf=0
for ((i = 0; i < lines; i++)); do
  code="${codes[i % ${#codes[@]}]}"
  case=lower
  ((i < ${#codes[@]})) || case=upper
  simh="${simh_lines[i]-}"
  ours="${our_lines[i]-}"
  # Each line typed ends with what the carriage return types.
  if [[ "$simh" == *$'\r' ]]; then
    simh="${simh%$'\r'}"
    crlf=$((crlf + 1))
  fi
  if [[ "$simh" != "$ours" ]]; then
    measured+="$(printf '%03o' "$code") $case $(token "$simh") $(token "$ours")"$'\n'
  fi
done
if ((crlf == lines)); then
  measured+="077 both CRLF LF"
else
  measured+="077 both CRLF-on-only-$crlf-of-$lines-lines LF"
fi
if [[ "$measured" != "$differences" ]]; then
  fail "the typewriter's table differs from ours in other places than listed"
  diff <(echo "$differences") <(echo "$measured") || true
fi

echo "== 3. words punched by the PDP-1 with ppb, listed by tapewise"
rm -f words.punched
cat >words.sim <<'EOF'
set console log=words.log
attach ptp words.punched
; three blank frames: 100 cli, 101 ppa i, 102 ppa i, 103 ppa i
d 100 764000
d 101 730005
d 102 730005
d 103 730005
; the word in 200, a frame for each six bits from the top:
; 104 lio 200, 105 ppb i, 106 ril 6s, 107 ppb i, 110 ril 6s, 111 ppb i
d 104 220200
d 105 730006
d 106 662077
d 107 730006
d 110 662077
d 111 730006
; the word in 201 likewise: 112 lio 201, 113 ppb i, 114 ril 6s, 115 ppb i,
; 116 ril 6s, 117 ppb i
d 112 220201
d 113 730006
d 114 662077
d 115 730006
d 116 662077
d 117 730006
; two blank frames: 120 cli, 121 ppa i, 122 ppa i
d 120 764000
d 121 730005
d 122 730005
; the word in 202: 123 lio 202, 124 ppb i, 125 ril 6s, 126 ppb i,
; 127 ril 6s, 130 ppb i
d 123 220202
d 124 730006
d 125 662077
d 126 730006
d 127 662077
d 130 730006
; a blank frame and the end: 131 cli, 132 ppa i, 133 hlt
d 131 764000
d 132 730005
d 133 760400
; the words
d 200 123456
d 201 000001
d 202 777777
echo ==typed
run 100
quit
EOF
simulate words
typed words 000134 # only to see that it halted at its hlt
hex words.punched >words.punched.hex
# ppb punches six bits with the hole of bit 7 beside them.
printf '%s\n' 00 00 00 8a 9c ae 80 80 81 00 00 bf bf bf 00 >words.expected.hex
same "the machine did not punch those frames" words.expected.hex words.punched.hex
"${tapewise[@]}" <words.punched >words.list
printf '...\n\n123456  000001  \n\n..\n\n777777  \n\n.' >words.expected
same "the listing of the words" words.expected words.list

echo "== 4. FIO-DEC frames punched by the PDP-1 with ppa, read by tapewise -a"
rm -f chars.punched
cat >chars.sim <<'EOF'
set console log=chars.log
attach ptp chars.punched
; a frame: 100 lio i 120, 101 ppa i; the next: 102 idx 120, 103 isp 121,
; 104 jmp 100, 105 hlt
d 100 230120
d 101 730005
d 102 440120
d 103 460121
d 104 600100
d 105 760400
; 120 points at the frames; 121 counts 20 (024) frames: 777777 - 24
d 120 2000
d 121 777753
; upper case, H, lower case, e, l
d 2000 274
d 2001 070
d 2002 272
d 2003 265
d 2004 043
; code 043 (l) with the parity hole punched: four holes, an even number
d 2005 243
; l, o, the comma, space
d 2006 043
d 2007 046
d 2010 233
d 2011 200
; upper case, P, D, P, lower case, the hyphen, 1
d 2012 274
d 2013 247
d 2014 064
d 2015 247
d 2016 272
d 2017 054
d 2020 001
; upper case, the exclamation mark, carriage return
d 2021 274
d 2022 211
d 2023 277
echo ==typed
run 100
quit
EOF
simulate chars
typed chars 000106 # only to see that it halted at its hlt
hex chars.punched >chars.punched.hex
printf '%s\n' bc 38 ba b5 23 a3 23 26 9b 80 bc a7 34 a7 ba 2c 01 bc 89 bf >chars.expected.hex
same "the machine did not punch those frames" chars.expected.hex chars.punched.hex
"${tapewise[@]}" -a <chars.punched >chars.text
printf 'Hello, PDP-1!\n' >chars.expected
same "tapewise -a of the frames" chars.expected chars.text

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
