#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as another project
# would: the files that must be there, only the public headers, and the
# page whole where the build makes it; the consumer in tests/consumer/
# built with CMake and with the flags that tapewise.pc gives, by g++ and
# clang++, as C++17 and C++20; the header refusing C++14 with its one
# error; and the static library linked into a shared object, which a
# program then calls.
#
#   scripts/check-install.sh build/default
set -euo pipefail
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix"
for file in bin/tapewise bin/tapewise-unlist bin/tapewise-report bin/tapewise-asm bin/tapewise-compare \
  bin/tapewise-merge \
  share/man/man1/tapewise.1 share/man/man1/tapewise-unlist.1 share/man/man1/tapewise-report.1 \
  share/man/man1/tapewise-asm.1 share/man/man1/tapewise-compare.1 share/man/man1/tapewise-merge.1 \
  share/man/man3/tapewise.3 \
  include/tapewise/tapewise.h include/tapewise/program_tape.h include/tapewise/version.h \
  include/tapewise/names.h include/tapewise/octal.h \
  include/tapewise/frame_reader.h include/tapewise/places.h \
  include/tapewise/assembler.h include/tapewise/loader_tape.h include/tapewise/program_source.h \
  include/tapewise/tape_comparison.h \
  include/tapewise/tape_merge.h \
  include/tapewise/sha256.h include/tapewise/tape_report.h \
  lib/libtapewise.a lib/cmake/tapewise/tapewiseConfig.cmake lib/pkgconfig/tapewise.pc \
  share/doc/tapewise/examples/{hello.txt,hello.tape,words.tape,words.list,worn.tape,program.rim,hello.mac} \
  share/doc/tapewise/examples/pdp1/{run.sh,read.sim,punch.sim} \
  share/doc/libtapewise-dev/examples/{damage.cpp,kernel.cpp}; do
  [[ -f "$prefix/$file" ]] || { echo "not installed: $file"; exit 1; }
done
# The public headers and nothing else.
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
[[ $headers == "./tapewise/assembler.h ./tapewise/frame_reader.h ./tapewise/loader_tape.h ./tapewise/names.h ./tapewise/octal.h ./tapewise/places.h ./tapewise/program_source.h ./tapewise/program_tape.h ./tapewise/sha256.h ./tapewise/tape_comparison.h ./tapewise/tape_merge.h ./tapewise/tape_report.h ./tapewise/tapewise.h ./tapewise/version.h " ]] ||
  { echo "installed headers: $headers"; exit 1; }
# The page, where the build makes it (its cache names the folder): whole,
# in share/tapewise/page/; and nowhere else under share/tapewise/.
page=$(sed -n 's/^TAPEWISE_PAGE_WEB:INTERNAL=//p' "$build/CMakeCache.txt")
if [[ -n $page ]]; then
  scripts/check-page-files.sh "$prefix/share/tapewise/page"
  [[ $(ls "$prefix/share/tapewise") == page ]] || { ls "$prefix/share/tapewise"; exit 1; }
elif [[ -e $prefix/share/tapewise ]]; then
  echo "installed without the page built: share/tapewise"
  exit 1
fi

cmake -S tests/consumer -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$work/consumer"
"$work/consumer/consumer17"
"$work/consumer/consumer20"

# The same program built with the flags that tapewise.pc gives, by both
# compilers, as C++17 and as C++20, each header also on its own.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
for compiler in g++ clang++; do
  for standard in 17 20; do
    for header in tapewise.h program_tape.h names.h octal.h frame_reader.h places.h version.h; do
      # shellcheck disable=SC2046  # the flags are meant to split into words
      echo "#include <tapewise/$header>" |
        $compiler -std=c++$standard -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
          $(pkg-config --cflags tapewise) -x c++ -
    done
    # shellcheck disable=SC2046
    $compiler -std=c++$standard -Wall -Wextra -Wpedantic -Werror tests/consumer/main.cpp \
      $(pkg-config --cflags --libs tapewise) -o "$work/consumer-pkg-config"
    "$work/consumer-pkg-config"
  done
  # Older than C++17, the header stops with one error that says what to add.
  # shellcheck disable=SC2046
  if errors=$(echo "#include <tapewise/tapewise.h>" |
    $compiler -std=c++14 -fsyntax-only $(pkg-config --cflags tapewise) -x c++ - 2>&1); then
    echo "$compiler -std=c++14 compiled <tapewise/tapewise.h>"
    exit 1
  fi
  [[ $(grep -c "error:" <<<"$errors") == 1 && $errors == *"compile with -std=c++17"* ]] ||
    { echo "$compiler -std=c++14: $errors"; exit 1; }
done

# The static library is position-independent: it links into a shared
# object, which a program then calls.
# shellcheck disable=SC2046
c++ -shared -fPIC tests/consumer/shim.cpp $(pkg-config --cflags --libs tapewise) \
  -o "$work/libshim.so"
echo 'extern "C" int tapewise_shim_round_trip(); int main() { return tapewise_shim_round_trip(); }' |
  c++ -x c++ - -L"$work" -lshim -Wl,-rpath,"$work" -o "$work/shim"
"$work/shim"
echo "shim: the static library works inside a shared object"
