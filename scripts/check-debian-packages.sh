#!/usr/bin/env bash
# Makes the five Debian packages (cmake --workflow --preset deb) and checks
# them: their contents, the page's whole (scripts/check-page-files.sh) and
# built without the native build's flags, lintian with no errors and no
# warnings, the shared library's exports (scripts/check-exports.sh); then
# installs them (as root) and checks the program, the Python module,
# tests/consumer/ against /usr with the shared library, the example in
# tapewise(3) built as its page shows, by both compilers, and the installed
# page in chromium; and removes them again, however it ends.
#
#   scripts/check-debian-packages.sh              # all of it
#   scripts/check-debian-packages.sh --no-install # up to the exports: nothing installed
set -euo pipefail
cd "$(dirname "$0")/.."
install=true
[[ ${1:-} == --no-install ]] && install=false
work=$(mktemp -d)
# The library's package is named for its soname.
library=libtapewise$(sed -n 's/^set(TAPEWISE_SOVERSION \([0-9]*\))$/\1/p' CMakeLists.txt)
[[ $library != libtapewise ]] || { echo "no TAPEWISE_SOVERSION in CMakeLists.txt"; exit 1; }
trap 'rm -rf "$work"' EXIT

rm -f build/deb/*.deb
cmake --workflow --preset deb
debs=(build/deb/tapewise_*.deb build/deb/"$library"_*.deb build/deb/libtapewise-dev_*.deb
  build/deb/python3-tapewise_*.deb build/deb/tapewise-page_*.deb)
for deb in "${debs[@]}"; do
  [[ -f $deb ]] || { echo "not made: $deb (the page's needs emscripten, node-acorn and esbuild)"; exit 1; }
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
done

echo "== the page's package: the page whole, its copyright and changelog, for every architecture"
page_deb=$(echo build/deb/tapewise-page_*.deb)
[[ $(dpkg-deb --field "$page_deb" Architecture) == all ]] ||
  { echo "$page_deb is not for every architecture"; exit 1; }
dpkg-deb --extract "$page_deb" "$work/page-deb"
scripts/check-page-files.sh "$work/page-deb/usr/share/tapewise/page"
others=$(cd "$work/page-deb" && find . -type f ! -path './usr/share/tapewise/page/*' | sort | tr '\n' ' ')
[[ $others == "./usr/share/doc/tapewise-page/changelog.gz ./usr/share/doc/tapewise-page/copyright " ]] ||
  { echo "$page_deb holds besides the page: ${others:-nothing}; its copyright and changelog expected"; exit 1; }

echo "== the page built by em++ without the deb build's own flags"
# Each of the hardening flags that the deb preset gives g++ would be an
# unknown or a wrong flag to em++; none may reach the page's build.
read -ra flags <<<"$(sed -n 's/^CMAKE_\(CXX_FLAGS\|EXE_LINKER_FLAGS\):STRING=//p' build/deb/CMakeCache.txt |
  tr '\n' ' ')"
((${#flags[@]} > 0)) || { echo "build/deb has no flags of its own to look for"; exit 1; }
for flag in "${flags[@]}"; do
  if grep -qF -- "$flag" build/deb/page/build.ninja; then
    echo "the page's build (build/deb/page) has the deb build's $flag"
    exit 1
  fi
done
echo "none of ${flags[*]}"

echo "== lintian"
# No errors and no warnings. Two info tags stay, and are shown:
#   hardening-no-fortify-functions (tapewise): the program's only calls that
#     _FORTIFY_SOURCE could check are read() into a buffer whose size the
#     compiler cannot see, and sprintf() inside the statically linked C++
#     runtime, so no checked variant is linked, though the flags are given.
#   no-symbols-control-file (libtapewise2): dependencies come from the
#     shlibs file (libtapewise2 (>= version)); a symbols file of mangled C++
#     names would add nothing while the library has one version.
#   package-contains-documentation-outside-usr-share-doc (tapewise-page):
#     the file it names is the page's index.html, which is the program a
#     browser runs and not a document about it; it must sit beside the
#     scripts it loads.
lintian --fail-on error,warning --display-info "${debs[@]}"

echo "== the shared library exports the public API and nothing else"
scripts/check-exports.sh build/deb/libtapewise.so

$install || exit 0

echo "== the Debian packages installed: the program, the consumer against /usr"
dpkg -i "${debs[@]}"
trap 'dpkg -r tapewise-page python3-tapewise libtapewise-dev "$library" tapewise >/dev/null || true
  rm -rf "$work"' EXIT
[[ $(printf 'Hi!\n' | /usr/bin/tapewise -f | /usr/bin/tapewise -a) == $'Hi!\n@' ]]
# The manual pages' examples from the folder where the package puts the
# example tapes, as tapewise-report(1) says to run them (the worn tape's
# report ends in status 1: it is damaged).
worn=$(cd /usr/share/doc/tapewise && /usr/bin/tapewise-report examples/worn.tape || true)
[[ $worn == *$'\nresult: damaged' ]] ||
  { echo "tapewise-report examples/worn.tape in /usr/share/doc/tapewise: $worn"; exit 1; }
memory=$(cd /usr/share/doc/tapewise && /usr/bin/tapewise-report --memory examples/program.rim)
[[ $memory == $'100:\t'* ]] ||
  { echo "tapewise-report --memory examples/program.rim in /usr/share/doc/tapewise: $memory"; exit 1; }
# tapewise-asm's example, from there too: the tape it punches loads the
# program at 100, as the report of it says.
hello=$(cd /usr/share/doc/tapewise && /usr/bin/tapewise-asm examples/hello.mac | /usr/bin/tapewise-report)
[[ $hello == *$'\nstart: 100\n'*$'\nresult: intact' ]] ||
  { echo "tapewise-asm examples/hello.mac in /usr/share/doc/tapewise: $hello"; exit 1; }
# tapewise-compare's example: the program of hello.mac punched as read-in
# pairs and in blocks behind the loader is the same.
same=$(cd /usr/share/doc/tapewise && /usr/bin/tapewise-asm examples/hello.mac |
  /usr/bin/tapewise-compare <(/usr/bin/tapewise-asm --rim examples/hello.mac) -)
[[ $same == *$'\nresult: same' ]] ||
  { echo "tapewise-compare of hello.mac's two tapes in /usr/share/doc/tapewise: $same"; exit 1; }
# tapewise-merge: three reads of the example program tape, one misread,
# merged into the tape itself.
merged=$(cd /usr/share/doc/tapewise && /usr/bin/tapewise-merge examples/program.rim \
  <(sed 's/\x81\x90/\x81\x91/' examples/program.rim) examples/program.rim 2>/dev/null | od -An -tx1 | tr -d ' \n')
[[ $merged == $(od -An -tx1 /usr/share/doc/tapewise/examples/program.rim | tr -d ' \n') ]] ||
  { echo "tapewise-merge of examples/program.rim in /usr/share/doc/tapewise: $merged"; exit 1; }
[[ -f /usr/share/doc/libtapewise-dev/examples/damage.cpp ]] ||
  { echo "libtapewise-dev has no examples/damage.cpp"; exit 1; }
# The module, from /usr/lib/python3/dist-packages, by Debian's python3 run
# away from the source, so that nothing else is imported.
[[ $(cd / && /usr/bin/python3 -c 'import tapewise; print(tapewise.__file__, tapewise.decode(tapewise.encode(b"Hi!\n")))') == \
  "/usr/lib/python3/dist-packages/tapewise/__init__.py b'Hi!\n@'" ]]
cmake -S tests/consumer -B "$work/consumer-deb" -G Ninja
cmake --build "$work/consumer-deb"
for standard in 17 20; do
  "$work/consumer-deb/consumer$standard"
  [[ $(ldd "$work/consumer-deb/consumer$standard") == *"libtapewise.so.${library#libtapewise} => /"* ]] ||
    { echo "consumer$standard does not use the shared library"; exit 1; }
done
# The example in tapewise(3), built as its page shows with pkg-config's
# flags from /usr, not from any other prefix, by both compilers.
awk '/^\.EX/ { first = 1; next } first { first = 0; on = $0 == "// punch.cpp" }
  on && /^\.EE/ { exit } on' man/tapewise.3 >"$work/punch.cpp"
[[ -s $work/punch.cpp ]] || { echo "tapewise(3) has no punch.cpp"; exit 1; }
for compiler in c++ clang++; do
  # shellcheck disable=SC2046
  $compiler -std=c++17 -Wall -Wextra -Wpedantic -Werror "$work/punch.cpp" \
    $(PKG_CONFIG_PATH='' pkg-config --cflags --libs tapewise) -o "$work/punch"
  [[ $(printf 'Hi!\n' | "$work/punch" | od -An -tx1) == " bc 38 ba b9 bc 89 bf 0b" ]]
done

# The installed page as a user opens it, from disk, with the first of the
# page's browser tests: a tape opened and shown, its download the
# installed program's bytes. The name picks it; if no test has it any
# more, none runs, and that fails too.
echo "== the installed page: /usr/share/tapewise/page/index.html in chromium"
[[ -x /usr/bin/chromium && -d node_modules/playwright-core ]] ||
  { echo "the page's test needs /usr/bin/chromium and node_modules (apt-get install chromium; npm ci)"; exit 1; }
TAPEWISE_PAGE=/usr/share/tapewise/page/index.html TAPEWISE_PROGRAM=/usr/bin/tapewise \
  node --test --test-reporter=tap --test-name-pattern='^hello\.tape opened' tests/web/page/ |
  tee "$work/page.tap"
grep -qE '^# pass [1-9]' "$work/page.tap" ||
  { echo "no test of the page is named 'hello.tape opened ...' any more: name another here"; exit 1; }

dpkg -r tapewise-page python3-tapewise libtapewise-dev "$library" tapewise
trap 'rm -rf "$work"' EXIT
