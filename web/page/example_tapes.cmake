# Makes example_tapes.js: the example tapes the page opens with one click,
# as hex, for a page opened from disk may not read files beside it.
#
#   cmake -DOUTPUT=example_tapes.js -DEXAMPLES="hello.tape;words.tape" -DFOLDER=examples -P example_tapes.cmake
set(entries "")
foreach(name IN LISTS EXAMPLES)
  file(READ "${FOLDER}/${name}" bytes HEX)
  string(APPEND entries "  '${name}': '${bytes}',\n")
endforeach()
file(WRITE "${OUTPUT}" "// Made from examples/ when the page is built: each example tape's bytes in hex.
/* exported exampleTapes */
const exampleTapes = {
${entries}};
")
