#!/usr/bin/env bash
# What the PDP-1's punch makes, as simulated by simh's pdp1, read by tapewise:
#  3. 18-bit words that the machine punches with ppb, between blank frames
#     punched with ppa, are listed as exactly those words and dots;
#  4. FIO-DEC frames that the machine punches with ppa, one of them with a
#     wrong parity hole, are read back by tapewise -a as their text, without
#     the bad frame.
# Usage: punch_check.sh TAPEWISE_BINARY (see simulator.sh).
set -euo pipefail
# shellcheck source=tests/pdp1/simulator.sh
source "$(dirname "$0")/simulator.sh"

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

finish
