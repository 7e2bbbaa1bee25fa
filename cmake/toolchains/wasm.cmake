# WebAssembly with 128-bit SIMD, for browsers and node: built with Debian's
# Emscripten (emcc) and run under node.
#
#   cmake --workflow --preset wasm
#
# TAPEWISE_EMSCRIPTEN_DIR names another place for it than Debian's
# /usr/share/emscripten; the page's build inside a native one (see
# cmake/page.cmake) passes on what that build found.
if(NOT TAPEWISE_EMSCRIPTEN_DIR)
  set(TAPEWISE_EMSCRIPTEN_DIR /usr/share/emscripten)
endif()
# The test programs CMake compiles while configuring read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPEWISE_EMSCRIPTEN_DIR)
include(${TAPEWISE_EMSCRIPTEN_DIR}/cmake/Modules/Platform/Emscripten.cmake)

# Every engine that runs WebAssembly SIMD (node 16.4 and later, the
# browsers of 2021 on) is asked for it: the wasm kernel is written for it,
# and tapewise.js says so in words where it is missing.
# unlist() reports a bad listing by throwing, so exceptions are on, as
# WebAssembly's own (which every engine with SIMD but Safari 15.0 has)
# rather than Emscripten's slower emulation in JavaScript.
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -fwasm-exceptions")
# A program is one script with its WebAssembly inside (no .wasm file beside
# it to be fetched), whose memory grows as it needs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
set(CMAKE_CROSSCOMPILING_EMULATOR node)

# Debian's emcc links with a script that needs node's acorn module, which it
# finds (in /usr/share/nodejs, from node-acorn) only when NODE_PATH says so:
# every link is started with it, however the build is started.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
