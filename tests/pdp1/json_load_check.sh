#!/usr/bin/env bash
# The "load" of tapewise-report --json against the PDP-1 simulator: the
# command it names, run on the tape, must load the memory the report says
# the tape loads (--memory) and leave the PC at its start_address, into
# field 0 and field 3. The tapes: those that tapewise_program_tapes punches
# for Pdp1.ProgramTapes (read-in pairs, blocks, blocks of one word),
# examples/program.rim (read-in pairs), spacewar.rim (blocks behind its
# loader), program.rim with spacewar after it (whose first program, the
# read-in pairs, is what the simulator loads), and spacewar's source
# punched again by tapewise-asm in blocks behind tapewise's loader and as
# read-in pairs.
#
# memory_sha256 must be the SHA-256 of the words the simulator loaded at
# the program's addresses (the loader's left out), each address and word
# in three bytes: the same for spacewar's three tapes, whose bytes differ.
# Booted from the reader ("attach ptr", "boot ptr") up to a breakpoint at
# the start, each tape's own loader leaves the same words there, where it
# has one: the block tapes of tapewise_program_tapes carry random words
# where a loader would be, which "load -b" passes by and a boot runs.
#
#   json_load_check.sh TAPEWISE_REPORT TAPEWISE_PROGRAM_TAPES TAPEWISE_ASM PROGRAM_RIM SPACEWAR_RIM
set -euo pipefail
usage="usage: json_load_check.sh TAPEWISE_REPORT TAPEWISE_PROGRAM_TAPES TAPEWISE_ASM PROGRAM_RIM SPACEWAR_RIM"
# Before simulator.sh moves to its work folder.
tapes_binary=$(realpath "${2:?$usage}")
asm_binary=$(realpath "${3:?$usage}")
program_rim=$(realpath "${4:?$usage}")
spacewar_rim=$(realpath "${5:?$usage}")
# shellcheck source=tests/pdp1/simulator.sh
source "$(dirname "$0")/simulator.sh"
report=("${tapewise[@]}")
# shellcheck disable=SC2206  # meant to split at spaces
tapes_tool=(${TAPEWISE_TEST_EMULATOR:-} "$tapes_binary")
# shellcheck disable=SC2206
asm=(${TAPEWISE_TEST_EMULATOR:-} "$asm_binary")
export LC_ALL=C

"${tapes_tool[@]}" . 28 >/dev/null || { fail "tapewise_program_tapes"; finish; }
cp "$program_rim" program.rim
cp "$spacewar_rim" spacewar.rim
cat program.rim spacewar.rim >after-read-in.rim
"${report[@]}" --source spacewar.rim >spacewar.mac || fail "tapewise-report --source spacewar.rim"
"${asm[@]}" -o again.bin spacewar.mac || fail "tapewise-asm spacewar.mac"
"${asm[@]}" --rim -o again.rim spacewar.mac || fail "tapewise-asm --rim spacewar.mac"

# field JSON NAME: the value of a field of the object, as written (a
# string's quotes taken off); the first one where parts hold the name too.
field() { sed -n 's/^{.*"'"$2"'":\("[^"]*"\|[^,}]*\).*/\1/p' <<<"$1" | sed 's/^"\(.*\)"$/\1/'; }

# form NAME: the bytes memory_sha256 is taken over, from NAME.program, a
# line "ADDRESS<tab>WORD" (octal) for each address of the program.
form() {
  local escapes
  escapes=$(awk -F'\t' '
    function octal(text,  value, i) {
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 8 + substr(text, i, 1)
      return value
    }
    function three(value) {
      printf "\\x%02x\\x%02x\\x%02x", int(value / 65536) % 256, int(value / 256) % 256, value % 256
    }
    { three(octal($1) % 4096); three(octal($2)) }' "$1.program")
  printf '%b' "$escapes"
}

# The tape, the load the report must name for it (load-b for "load -b"),
# and whether its read-in part boots.
while read -r tape expected_load boots; do
  expected=${expected_load/load-b/load -b}
  for field_number in 0 3; do
    name="${tape//./-}-$field_number"
    json=$("${report[@]}" --json --field "$field_number" "$tape") || fail "$name: the report says it is damaged"
    how=$(field "$json" load)
    [[ $how == "$expected" ]] || { fail "$name: load is '$how', not '$expected'"; continue; }
    first=$(printf '%o' $((field_number << 12)))
    last=$(printf '%o' $(((field_number << 12) + 07777)))
    cat >"$name.sim" <<SIM
set console log=$name.log
$how $tape $first
echo ==memory
examine $first-$last
echo ==pc
examine pc
quit
SIM
    simulate "$name"
    if grep -qiE 'error' "$name.out"; then fail "$name: the simulator refused it:"; grep -i error "$name.out"; fi
    # The simulator's memory starts at zero: the words it shows that are
    # not zero must be the report's that are not zero.
    sed -n '/^==memory$/,/^==pc$/p' "$name.log" | { grep -E $'^[0-7]+:\t' || true; } |
      sed 's/:\t/\t/' | grep -v $'\t000000$' >"$name.simulator" || true
    "${report[@]}" --memory --field "$field_number" "$tape" | sed 's/:\t/\t/' >"$name.memory" ||
      fail "$name: tapewise-report --memory failed"
    grep -v $'\t000000$' "$name.memory" >"$name.report" || true
    [[ -s $name.report ]] || fail "$name: no memory loaded"
    same "$name: the memory $how loads" "$name.report" "$name.simulator"
    pc=$(sed -n 's/^PC:\t*//p' "$name.log" | tail -1)
    start=$(field "$json" start_address)
    [[ $start =~ ^[0-9]+$ && $((8#$pc)) == "$start" ]] ||
      fail "$name: the simulator's PC is $pc, the report's start_address $start"
    # The program's words as the simulator loaded them: at each address
    # the report loads, but the loader's where blocks follow it, its read-in
    # part's addresses.
    read -r loader_first loader_last < <(sed -n \
      's/.*"kind":"read_in","number":0,[^}]*"first_address":\([0-9]*\),"last_address":\([0-9]*\).*/\1 \2/p' \
      <<<"$json")
    [[ $how == "load -b" ]] || { loader_first=1; loader_last=0; }
    sed -n '/^==memory$/,/^==pc$/p' "$name.log" | { grep -E $'^[0-7]+:\t' || true; } |
      sed 's/:\t/\t/' >"$name.loaded"
    sed 's/\t.*//' "$name.memory" | while read -r address; do
      ((8#$address >= loader_first && 8#$address <= loader_last)) || echo "$address"
    done | awk -F'\t' 'NR == FNR { word[$1] = $2; next } { print $1 "\t" word[$1] }' \
      "$name.loaded" - >"$name.program"
    hash=$(form "$name" | sha256sum | cut -d' ' -f1)
    [[ $hash == "$(field "$json" memory_sha256)" ]] ||
      fail "$name: memory_sha256 is $(field "$json" memory_sha256), the simulator's words hash to $hash"
    echo "$tape $field_number $(field "$json" memory_sha256) $(field "$json" sha256)" >>hashes
    # Booted from the reader instead, up to a breakpoint at the start, the
    # tape's own loader leaves the same program (field 0 only: the
    # read-in mode loads field 0).
    if ((field_number == 0)) && [[ $boots == boots ]]; then
      cat >"$name-boot.sim" <<SIM
set console log=$name-boot.log
attach -r ptr $tape
break $(printf '%o' "$start")
boot ptr
echo ==memory
examine 0-7777
quit
SIM
      simulate "$name-boot"
      grep -q "^Breakpoint, PC: 0*$(printf '%o' "$start") " "$name-boot.out" ||
        fail "$name: booted, the simulator does not reach $(printf '%o' "$start"): $(grep PC: "$name-boot.out" | head -1)"
      sed -n '/^==memory$/,$p' "$name-boot.log" | { grep -E $'^[0-7]+:\t' || true; } |
        sed 's/:\t/\t/' >"$name-boot.loaded"
      sed 's/\t.*//' "$name.program" |
        awk -F'\t' 'NR == FNR { word[$1] = $2; next } { print $1 "\t" word[$1] }' \
          "$name-boot.loaded" - >"$name-boot.program"
      same "$name: the program booted, against loaded with $how" "$name.program" "$name-boot.program"
    fi
  done
done <<'TAPES'
read-in.rim load boots
blocks.bin load-b no-loader
one-word-blocks.bin load-b no-loader
program.rim load boots
spacewar.rim load-b boots
after-read-in.rim load boots
again.bin load-b boots
again.rim load boots
TAPES

# The same program whatever its tape: spacewar's three tapes, in both
# fields, have one memory hash, and three different hashes of their bytes.
grep -E '^(spacewar.rim|again.bin|again.rim) ' hashes >spacewar.hashes
(($(wc -l <spacewar.hashes) == 6)) || fail "spacewar's tapes were not all hashed"
(($(cut -d' ' -f3 spacewar.hashes | sort -u | wc -l) == 1)) ||
  { fail "spacewar's tapes have different memory hashes:"; cat spacewar.hashes; }
(($(cut -d' ' -f4 spacewar.hashes | sort -u | wc -l) == 3)) ||
  { fail "spacewar's tapes do not differ:"; cat spacewar.hashes; }
# Programs that differ hash differently.
(($(grep -E '^(read-in.rim|blocks.bin|program.rim|spacewar.rim) 0 ' hashes | cut -d' ' -f3 | sort -u | wc -l) == 4)) ||
  { fail "different programs have one memory hash:"; cat hashes; }

finish
