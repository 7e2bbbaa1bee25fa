#!/bin/sh
# Usage: examples/make_words_tape.sh
#
# Writes examples/words.tape, beside this script from whatever folder it is
# run, a small binary tape for trying the listing:
# ten frames of blank leader; the words 010203, 123456 and 777777; the word
# 250001 with a stray frame (0x0E, no bit 7) punched between its first and
# second frames; a frame with bits 7 and 6 both punched, which the listing
# skips; and ten frames of blank trailer.
set -e
cd "$(dirname "$0")"
blank='\000\000\000\000\000\000\000\000\000\000'
printf "$blank"'\201\202\203''\212\234\256''\277\277\277''\225\016\200\201''\377'"$blank" \
  > words.tape
