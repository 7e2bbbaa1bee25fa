# Runs the program on one of the committed examples and compares what it
# writes, byte for byte, with the committed result:
#
#   cmake -DPROGRAM=tapewise -DARGS=-f -DINPUT=examples/hello.txt
#         -DEXPECTED=examples/hello.tape -P check_example.cmake
#
# EMULATOR, when given, is the command (a list) that runs the program, as a
# cross build's CMAKE_CROSSCOMPILING_EMULATOR.
get_filename_component(name "${EXPECTED}" NAME)
set(actual "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS} INPUT_FILE "${INPUT}" OUTPUT_FILE "${actual}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tapewise ${ARGS} < ${INPUT} exited with ${status}")
endif()
file(READ "${EXPECTED}" expected_hex HEX)
file(READ "${actual}" actual_hex HEX)
if(NOT actual_hex STREQUAL expected_hex)
  message(FATAL_ERROR "tapewise ${ARGS} < ${INPUT} does not give ${EXPECTED}\n"
                      "expected: ${expected_hex}\nactual:   ${actual_hex}")
endif()
