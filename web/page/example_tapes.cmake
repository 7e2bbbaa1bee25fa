# Makes example_tapes.js: the example tapes and sources the page opens with
# one click, as hex, each under its file's name, for a page opened from disk
# may not read files beside it.
#
#   cmake -DOUTPUT=example_tapes.js -DEXAMPLES="examples/hello.tape;examples/words.tape" -P example_tapes.cmake
set(entries "")
foreach(path IN LISTS EXAMPLES)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" bytes HEX)
  string(APPEND entries "  '${name}': '${bytes}',\n")
endforeach()
file(WRITE "${OUTPUT}" "// Made from examples/ and Spacewar!'s source when the page is built: each example's bytes in hex.
/* exported exampleTapes */
const exampleTapes = {
${entries}};
")
