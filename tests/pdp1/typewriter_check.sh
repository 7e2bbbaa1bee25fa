#!/usr/bin/env bash
# tapewise against the PDP-1's reader and typewriter, as simulated by simh's
# pdp1:
#  1. a text with both cases, digits, every printable character, tabs, blank
#     lines and backspaces, punched by tapewise -f, is read by a PDP-1
#     program a frame at a time: the frames it stores in memory and the copy
#     it punches are the tape, byte for byte, and what it types is the text,
#     less the characters that have no code, with the typewriter's own
#     characters where its table and ours differ;
#  2. where they differ is measured: the machine types every code in both
#     cases, and the codes where that is not what tapewise -a gives must be
#     exactly the list below.
# Usage: typewriter_check.sh TAPEWISE_BINARY (see simulator.sh).
set -euo pipefail
# shellcheck source=tests/pdp1/simulator.sh
source "$(dirname "$0")/simulator.sh"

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

finish
