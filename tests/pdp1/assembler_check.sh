#!/usr/bin/env bash
# Tapes that tapewise-asm punches, run by the PDP-1 as simulated by simh's
# pdp1:
#  1. a small program's tape, booted from the reader (the read-in mode reads
#     in tapewise's loader, which reads the blocks), runs: its sum is in
#     memory and it halts at its hlt; the same tape with one word of a block
#     changed halts in the loader instead, the program never run;
#  2. spacewar.mac assembled leaves exactly the memory that spacewar.rim
#     leaves, loaded by "load -b" and booted up to a breakpoint at the start
#     (4), at every address but the two loaders' own;
#  3. its --rim form, loaded by "load", the same;
#  4. the worked example of docs/writing-programs.md, examples/hello.mac,
#     booted, types its line.
# Usage: assembler_check.sh TAPEWISE_ASM (see simulator.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
spacewar_mac="$here/../data/spacewar/spacewar.mac"
spacewar_rim="$here/../data/spacewar/spacewar.rim"
hello_mac="$here/../../examples/hello.mac"
# shellcheck source=tests/pdp1/simulator.sh
source "$here/simulator.sh"
asm=("${tapewise[@]}")

# The loader, 29 words, ends at 7775; spacewar's is at 7751-7775 and keeps
# what it reads of a block at 7776 and 7777. None of these is the
# program's, so they are left out of the comparisons.
loaders_first=07741
loaders_last=07777

echo "== 1. a program booted from the reader through tapewise's loader"
cat >sum.mac <<'EOF'
sum of two words
100/
	lac a
	add b
	dac c
	hlt
a,	3
b,	4
c,	0
	start 100
EOF
"${asm[@]}" -o sum.tape sum.mac || fail "tapewise-asm sum.mac"
cat >sum.sim <<'EOF'
set console log=sum.log
attach -r ptr sum.tape
echo ==typed
boot ptr
examine 106
quit
EOF
simulate sum
typed sum 000104
grep -qE $'^106:\t000007$' sum.log || fail "sum: 3 + 4 is not at 106: $(grep -E '^106:' sum.log)"
# The block's first word, 200104 (lac 104) at 100, as 200105: its
# checksum no longer matches. The block is dio 100, dio 107, 7 words and
# the checksum, before the jmp and 240 frames of trailer. The loader's hlt
# is its 26th word, 7741 + 25 = 7772, so the machine halts with the PC at
# 7773, and 106 stays 0.
block=$(("$(wc -c <sum.tape)" - 240 - 3 - 10 * 3))
cp sum.tape damaged.tape
printf '\x85' | dd of=damaged.tape bs=1 seek=$((block + 6 + 2)) conv=notrunc status=none
cmp -s sum.tape damaged.tape && fail "damaged.tape is not damaged"
sed 's/sum\./damaged./g' sum.sim >damaged.sim
simulate damaged
typed damaged 007773
grep -qE $'^106:\t000000$' damaged.log || fail "damaged: the program ran: $(grep -E '^106:' damaged.log)"

echo "== 2. spacewar.mac assembled, against spacewar.rim"
"${asm[@]}" -o spacewar.tape "$spacewar_mac" || fail "tapewise-asm spacewar.mac"
"${asm[@]}" --rim -o spacewar-rim.tape "$spacewar_mac" || fail "tapewise-asm --rim spacewar.mac"
cp "$spacewar_rim" spacewar.rim
# run NAME HOW TAPE: loads TAPE (see examine_loaded) and checks that the
# PC is at the start, 4; NAME.memory leaves out the loaders' addresses.
run() {
  examine_loaded "$1" "$2" "$3" "$loaders_first" "$loaders_last"
  [[ $(cat "$1.pc") == 000004 ]] || fail "$1: the PC is not 4: $(cat "$1.pc")"
}
for how in load-b boot; do
  run "rim-$how" "$how" spacewar.rim
  run "asm-$how" "$how" spacewar.tape
  same "spacewar.mac assembled, by $how, against spacewar.rim" "rim-$how.memory" "asm-$how.memory"
  # Spacewar loads 2537 words; most are not zero.
  (($(grep -cv $'\t000000$' "rim-$how.memory") > 2000)) || fail "rim-$how: too little memory loaded"
done

echo "== 3. the --rim form, by load"
run asm-rim load spacewar-rim.tape
same "spacewar.mac's --rim form, by load, against spacewar.rim" rim-load-b.memory asm-rim.memory

echo "== 4. examples/hello.mac booted"
"${asm[@]}" -o hello.tape "$hello_mac" || fail "tapewise-asm hello.mac"
cat >hello.sim <<'EOF'
set console log=hello.log
attach -r ptr hello.tape
echo ==typed
boot ptr
quit
EOF
simulate hello
typed hello 000106
printf 'hello, world\r\n' >hello.expected
same "what hello.mac types" hello.expected hello.typed

finish
