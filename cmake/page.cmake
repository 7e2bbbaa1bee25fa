# The page (web/page/) in a native build: a build of its own inside this
# one, in page/ of the build folder, configures the same sources with
# Debian's Emscripten (cmake/toolchains/wasm.cmake) and builds only
# tapewise.js and the page, so that the page lands in page/web/ beside the
# programs (build/default/page/web/index.html); Debian's esbuild joins the
# page's modules into its scripts. TAPEWISE_BUILD_PAGE says whether: AUTO
# builds it where Emscripten and esbuild are installed and says so where
# they are not, ON stops where they are not, OFF leaves it out.
#
# TAPEWISE_PAGE_WEB is the folder of the built page, empty where it is not
# built, for the browser tests (tests/CMakeLists.txt), the install
# (cmake/install.cmake) and scripts/check-install.sh, which reads it from
# the cache.
set(TAPEWISE_PAGE_WEB "" CACHE INTERNAL "The folder of the built page; empty without it")

set(TAPEWISE_EMSCRIPTEN_DIR /usr/share/emscripten CACHE PATH
    "Debian's Emscripten, which builds the page and which cmake/toolchains/wasm.cmake takes")
if(TAPEWISE_BUILD_PAGE STREQUAL "OFF")
  return()
elseif(NOT TAPEWISE_BUILD_PAGE MATCHES "^(AUTO|ON)$")
  message(FATAL_ERROR "TAPEWISE_BUILD_PAGE is AUTO, ON or OFF, not ${TAPEWISE_BUILD_PAGE}")
endif()

# What the nested build's toolchain asks for: the platform file it
# includes, and em++ on PATH, which that file names.
set(tapewise_emscripten_platform ${TAPEWISE_EMSCRIPTEN_DIR}/cmake/Modules/Platform/Emscripten.cmake)
find_program(TAPEWISE_EMXX em++)
if(NOT EXISTS ${tapewise_emscripten_platform} OR NOT TAPEWISE_EMXX)
  set(missing "no ${tapewise_emscripten_platform}")
  if(NOT TAPEWISE_EMXX)
    set(missing "no em++")
  endif()
  if(TAPEWISE_BUILD_PAGE STREQUAL "ON")
    message(FATAL_ERROR "TAPEWISE_BUILD_PAGE is ON, but Emscripten is missing (${missing}): "
                        "apt-get install emscripten node-acorn")
  endif()
  message(STATUS "Emscripten not found (${missing}): the page is not built "
                 "(apt-get install emscripten node-acorn, or -DTAPEWISE_BUILD_PAGE=OFF)")
  return()
endif()
# What joins the page's modules into its scripts (web/page/CMakeLists.txt),
# the same in the nested build.
find_program(TAPEWISE_ESBUILD esbuild)
if(NOT TAPEWISE_ESBUILD)
  if(TAPEWISE_BUILD_PAGE STREQUAL "ON")
    message(FATAL_ERROR "TAPEWISE_BUILD_PAGE is ON, but esbuild is missing, which joins the page's "
                        "modules into its scripts: apt-get install esbuild")
  endif()
  message(STATUS "esbuild not found: the page is not built "
                 "(apt-get install esbuild, or -DTAPEWISE_BUILD_PAGE=OFF)")
  return()
endif()

# Nothing of this build's compiler and flags reaches em++: the nested
# configure is given only what it needs, and the environment's CXX,
# CXXFLAGS and LDFLAGS, which CMake would take as its first flags, are
# dropped. It starts from a fresh cache whenever what it is given changes,
# so that nothing given once stays. Warnings are errors there when they
# are here.
set(page_build ${PROJECT_BINARY_DIR}/page)
set(page_settings
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
  -DTAPEWISE_EMSCRIPTEN_DIR=${TAPEWISE_EMSCRIPTEN_DIR}
  -DTAPEWISE_ESBUILD=${TAPEWISE_ESBUILD}
  -DTAPEWISE_BUILD_TESTS=OFF
  -DTAPEWISE_BUILD_BENCHMARKS=OFF
  -DTAPEWISE_BUILD_PYTHON=OFF
  -DTAPEWISE_BUILD_FUZZERS=OFF
  -DTAPEWISE_INSTALL=OFF
  -DTAPEWISE_STATIC_RUNTIME=OFF)
if(DEFINED CMAKE_COMPILE_WARNING_AS_ERROR)
  list(APPEND page_settings -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR})
endif()

# Its build step runs on every build of this one and leaves the work to
# the nested build's own dependencies: with nothing changed, that is one
# look by Ninja.
include(ExternalProject)
ExternalProject_Add(tapewise_page_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${page_build}
  STAMP_DIR ${page_build}/stamp
  TMP_DIR ${page_build}/tmp
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env --unset=CXX --unset=CXXFLAGS --unset=LDFLAGS
                    ${CMAKE_COMMAND} --fresh -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR}
                    --toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchains/wasm.cmake ${page_settings}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target tapewise_js tapewise_page
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
set(TAPEWISE_PAGE_WEB ${page_build}/web CACHE INTERNAL "The folder of the built page; empty without it")
message(STATUS "The page: built with ${TAPEWISE_EMXX} into ${TAPEWISE_PAGE_WEB}/index.html")
