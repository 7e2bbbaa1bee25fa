# Runs tapewise-unlist on examples/words.list, as it is or changed, and
# checks the tape it writes, byte for byte, and what it says:
#
#   cmake -DCASE=words|patched|typo -DUNLIST=tapewise-unlist -DTAPEWISE=tapewise
#         -DLISTING=examples/words.list -DWORK=dir -P check_unlist.cmake
#
#   words    the tape the listing shows, which lists as the same listing
#   patched  123456 made 654321: exactly that word's three frames change
#   typo     123456 made 123856: status 1, one line on standard error with
#            the input's name ("-", standard input), the 8's line and
#            column, and the tape up to the word before it
#
# EMULATOR, when given, is the command (a list) that runs the programs, as a
# cross build's CMAKE_CROSSCOMPILING_EMULATOR.
file(MAKE_DIRECTORY "${WORK}")
set(listing "${WORK}/${CASE}.list")
set(tape "${WORK}/${CASE}.tape")
file(READ "${LISTING}" text)

# The tape of words.tape as its listing shows it: ten blank frames; 010203,
# 123456 and 777777; the dot of the stray frame, before 250001 now, since
# the listing shows it before the word it was punched inside; 250001 (the
# skipped frame FF has no place in a listing); ten blank frames.
set(blanks "00 00 00 00 00 00 00 00 00 00")
set(expected_status 0)
set(expected_error "")
if(CASE STREQUAL "words")
  set(expected "${blanks} 81 82 83 8a 9c ae bf bf bf 00 95 80 81 ${blanks}")
elseif(CASE STREQUAL "patched")
  string(REPLACE "123456" "654321" text "${text}")
  set(expected "${blanks} 81 82 83 b5 a3 91 bf bf bf 00 95 80 81 ${blanks}")
elseif(CASE STREQUAL "typo")
  string(REPLACE "123456" "123856" text "${text}")
  set(expected "${blanks} 81 82 83")
  set(expected_status 1)
  set(expected_error "tapewise-unlist: -: line 3, column 12: 8 is not an octal digit\n")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
file(WRITE "${listing}" "${text}")

execute_process(COMMAND ${EMULATOR} "${UNLIST}" INPUT_FILE "${listing}" OUTPUT_FILE "${tape}"
                ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status STREQUAL expected_status OR NOT error STREQUAL expected_error)
  message(FATAL_ERROR "tapewise-unlist < ${CASE}.list: status ${status}, standard error \"${error}\"\n"
                      "expected: status ${expected_status}, standard error \"${expected_error}\"")
endif()
file(READ "${tape}" actual HEX)
string(REPLACE " " "" expected "${expected}")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "tapewise-unlist < ${CASE}.list\nexpected: ${expected}\nactual:   ${actual}")
endif()

# Listed again, the tape gives the listing it was read from.
if(CASE STREQUAL "words")
  execute_process(COMMAND ${EMULATOR} "${TAPEWISE}" INPUT_FILE "${tape}"
                  OUTPUT_VARIABLE relisted RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT relisted STREQUAL text)
    message(FATAL_ERROR "tapewise < words.tape read back does not give words.list again:\n"
                        "${relisted}")
  endif()
endif()
