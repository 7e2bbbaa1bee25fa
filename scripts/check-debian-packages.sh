#!/usr/bin/env bash
# Makes the four Debian packages (cmake --workflow --preset deb) and checks
# them: their contents, lintian with no errors and no warnings, the shared
# library's exports (scripts/check-exports.sh); then installs them (as root)
# and checks the program, tests/consumer/ against /usr with the shared
# library, and the example in tapewise(3) built as its page shows, by both
# compilers; and removes them again, however it ends.
#
#   scripts/check-debian-packages.sh              # all of it
#   scripts/check-debian-packages.sh --no-install # up to the exports: nothing installed
set -euo pipefail
cd "$(dirname "$0")/.."
install=true
[[ ${1:-} == --no-install ]] && install=false

rm -f build/deb/*.deb
cmake --workflow --preset deb
debs=(build/deb/tapewise_*.deb build/deb/libtapewise1_*.deb build/deb/libtapewise-dev_*.deb
  build/deb/python3-tapewise_*.deb)
for deb in "${debs[@]}"; do
  [[ -f $deb ]] || { echo "not made: $deb"; exit 1; }
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
done

echo "== lintian"
# No errors and no warnings. Two info tags stay, and are shown:
#   hardening-no-fortify-functions (tapewise): the program's only calls that
#     _FORTIFY_SOURCE could check are read() into a buffer whose size the
#     compiler cannot see, and sprintf() inside the statically linked C++
#     runtime, so no checked variant is linked, though the flags are given.
#   no-symbols-control-file (libtapewise1): dependencies come from the
#     shlibs file (libtapewise1 (>= version)); a symbols file of mangled C++
#     names would add nothing while the library has one version.
lintian --fail-on error,warning --display-info "${debs[@]}"

echo "== the shared library exports the public API and nothing else"
scripts/check-exports.sh build/deb/libtapewise.so

$install || exit 0

echo "== the Debian packages installed: the program, the consumer against /usr"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -i "${debs[@]}"
trap 'dpkg -r python3-tapewise libtapewise-dev libtapewise1 tapewise >/dev/null || true; rm -rf "$work"' EXIT
[[ $(printf 'Hi!\n' | /usr/bin/tapewise -f | /usr/bin/tapewise -a) == $'Hi!\n@' ]]
# The module, from /usr/lib/python3/dist-packages, by Debian's python3 run
# away from the source, so that nothing else is imported.
[[ $(cd / && /usr/bin/python3 -c 'import tapewise; print(tapewise.__file__, tapewise.decode(tapewise.encode(b"Hi!\n")))') == \
  "/usr/lib/python3/dist-packages/tapewise/__init__.py b'Hi!\n@'" ]]
cmake -S tests/consumer -B "$work/consumer-deb" -G Ninja
cmake --build "$work/consumer-deb"
for standard in 17 20; do
  "$work/consumer-deb/consumer$standard"
  [[ $(ldd "$work/consumer-deb/consumer$standard") == *"libtapewise.so.1 => /"* ]] ||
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
dpkg -r python3-tapewise libtapewise-dev libtapewise1 tapewise
trap 'rm -rf "$work"' EXIT
