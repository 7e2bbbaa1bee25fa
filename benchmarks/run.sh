#!/usr/bin/env bash
# Times tapewise against the floor, a plain copy of the same input through a
# 64 KiB buffer (dd bs=64K), and against tr and xxd, once for every kernel
# this processor runs, and tapewise-unlist reading the binary tape's listing
# back, the assembler (benchmarks/assembler.sh) and the merge of three
# reads (benchmarks/merge.sh); then runs the
# converters' microbenchmarks, times the Python module
# against the same calls in C++ (benchmarks/python_bench.py), tapewise.js
# under node (benchmarks/tapewise_js.js) and the page in headless Chromium
# (benchmarks/page_in_chromium.js).
#
#   benchmarks/run.sh            64 MiB inputs, 11 runs of each command
#   benchmarks/run.sh --quick    1 MiB inputs, 3 runs: only shows that it works
#
# Builds a Release binary with the "release" preset, makes the inputs once
# under build/release/bench-inputs (deterministic; deleted to remake them),
# and prints the processor, the kernels, and tables of median wall times,
# ratios and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

size=$((64 << 20))
runs=11
min_time=0.5
if [[ "${1:-}" == "--quick" ]]; then
  size=$((1 << 20))
  runs=3
  min_time=0.01
fi

# The Python module too, where Debian's pybind11 and Python's headers are.
python_module=OFF
[[ -f /usr/lib/cmake/pybind11/pybind11Config.cmake && -x /usr/bin/python3 &&
  -n $(find /usr/include -maxdepth 2 -name Python.h -print -quit) ]] && python_module=ON
cmake --preset release -DTAPEWISE_BUILD_PYTHON=$python_module >/dev/null
cmake --build --preset release >/dev/null
build=build/release
tapewise=$build/tapewise
data=$build/bench-inputs/$size
if [[ ! -f $data/text.tape ]]; then
  mkdir -p "$data"
  "$build/benchmarks/tapewise_make_inputs" "$data" "$size"
  "$tapewise" -f <"$data/text.txt" >"$data/text.tape"
fi
# The listing of the binary tape, to read back; inputs made before it was
# timed lack it.
[[ -f $data/binary.list ]] || "$tapewise" <"$data/binary.tape" >"$data/binary.list"
unlist=$build/tapewise-unlist
report=$build/tapewise-report
# Inputs made before the program tape was timed lack it.
[[ -f $data/program.tape ]] || "$build/benchmarks/tapewise_make_inputs" "$data" "$size"

read -r -a kernels <<<"$("$build/tools/tapewise_kernels")"
field() { grep -m 1 "^$1" /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true; }
processor="$(field 'model name'), family $(field 'cpu family') model $(field 'model')"
flags=$(grep -m 1 '^flags' /proc/cpuinfo || true)
# The goals depend on the class of processor: one with AVX-512 VBMI2 is
# measured against the copy, one with AVX2 only against tr and xxd.
class="AVX2-only"
[[ " $flags " == *" avx512_vbmi2 "* ]] && class="AVX-512 VBMI2"
[[ " $flags " == *" avx2 "* ]] || class="without AVX2"
echo "processor: $processor ($(nproc) cores; $class)"
echo "kernels, best first: ${kernels[*]} (the program picks ${kernels[0]})"
echo

# The floor: a copy through a 64 KiB buffer, read and write and nothing else.
copy="dd bs=64K status=none"
{
  printf 'copy-text\t%s\t%s\n' "$data/text.txt" "$copy"
  printf 'copy-tape\t%s\t%s\n' "$data/text.tape" "$copy"
  printf 'copy-binary\t%s\t%s\n' "$data/binary.tape" "$copy"
  printf 'copy-random\t%s\t%s\n' "$data/random.bin" "$copy"
  printf 'tr-text\t%s\ttr a-z A-Z\n' "$data/text.txt"
  printf 'tr-small\t%s\ttr a-z A-Z\n' "$data/small.txt"
  printf 'xxd-binary\t%s\txxd\n' "$data/binary.tape"
  printf 'xxd-random\t%s\txxd\n' "$data/random.bin"
  printf 'encode-small\t%s\t%s -f\n' "$data/small.txt" "$tapewise"
  printf 'copy-listing\t%s\t%s\n' "$data/binary.list" "$copy"
  printf 'unlist-listing\t%s\t%s\n' "$data/binary.list" "$unlist"
  printf 'copy-program\t%s\t%s\n' "$data/program.tape" "$copy"
  printf 'list-program\t%s\t%s\n' "$data/program.tape" "$tapewise"
  # Its blocks load one field over and over, which the report calls
  # damage: it ends with 1.
  printf 'report-program\t%s\tTIMEIT_STATUS=1 %s --program\n' "$data/program.tape" "$report"
  for kernel in "${kernels[@]}"; do
    printf 'decode-%s\t%s\tTAPEWISE_KERNEL=%s %s -a\n' "$kernel" "$data/text.tape" "$kernel" "$tapewise"
    printf 'encode-%s\t%s\tTAPEWISE_KERNEL=%s %s -f\n' "$kernel" "$data/text.txt" "$kernel" "$tapewise"
    printf 'list-binary-%s\t%s\tTAPEWISE_KERNEL=%s %s\n' "$kernel" "$data/binary.tape" "$kernel" \
      "$tapewise"
    printf 'list-random-%s\t%s\tTAPEWISE_KERNEL=%s %s\n' "$kernel" "$data/random.bin" "$kernel" \
      "$tapewise"
  done
} >"$build/bench-commands"
timings=$("$build/benchmarks/tapewise_timeit" "$runs" <"$build/bench-commands")

awk -v mib="$((size >> 20))" -v runs="$runs" -v best="${kernels[0]}" -v class="$class" \
  -v kernels="${kernels[*]}" '
  { median[$1] = $2 }
  function ratio(a, b) { return sprintf("%.2f", median[a] / median[b]) }
  function row(work, mode, copy, other, vbmi2_goal, avx2_goal) {
    printf "| %-28s | %8.4f s | %8.4f s | %5s x | %5s x %-4s | %-15s | %-15s |\n", work, \
      median[mode "-" best], median[copy], ratio(mode "-" best, copy), \
      ratio(mode "-" best, other), substr(other, 1, index(other, "-") - 1), vbmi2_goal, avx2_goal
  }
  END {
    printf "%d MiB inputs, median of %d runs, output to /dev/null; a bare x is against the copy\n\n", \
      mib, runs
    print "| work | tapewise | copy | vs copy | vs other | goal, AVX-512 VBMI2 | goal, AVX2 only |"
    print "|---|---|---|---|---|---|---|"
    row("`-a` on the tape of the text", "decode", "copy-tape", "tr-text", "<= 1.3 x", "<= 0.5 x tr")
    row("`-f` on the text", "encode", "copy-text", "tr-text", "<= 1.5 x", "<= 0.7 x tr")
    row("listing of the binary tape", "list-binary", "copy-binary", "xxd-binary", "<= 2.5 x", \
      "<= 0.04 x xxd")
    row("listing of random bytes", "list-random", "copy-random", "xxd-random", "<= 0.15 x xxd", \
      "<= 0.12 x xxd")
    printf "| %-28s | %8.4f s | %8s   | %7s | %5s x tr   | %-15s | %-15s |\n", \
      "`-f` on 1 KiB (start-up)", median["encode-small"], "", "", ratio("encode-small", "tr-small"), \
      "<= 1.2 x tr", "<= 1.2 x tr"
    printf "| %-28s | %8.4f s | %8.4f s | %5s x | %10s | %-15s | %-15s |\n", \
      "listing read back (unlist)", median["unlist-listing"], median["copy-listing"], \
      ratio("unlist-listing", "copy-listing"), "", "<= 2 x", "<= 2 x"
    printf "| %-28s | %8.4f s | %8.4f s | %5s x | %5s x list | %-15s | %-15s |\n", \
      "what a program tape loads", median["report-program"], median["copy-program"], \
      ratio("report-program", "copy-program"), ratio("report-program", "list-program"), \
      "<= 1 x list", "<= 1 x list"
    printf "\ngoals for this processor: %s\n", class
    n = split(kernels, names, " ")
    printf "\nEach kernel, against the copy of the same input (TAPEWISE_KERNEL):\n\n| work |"
    for (i = 1; i <= n; ++i) printf " %s |", names[i]
    printf "\n|---|"
    for (i = 1; i <= n; ++i) printf "---|"
    printf "\n"
    split("decode encode list-binary list-random", modes, " ")
    split("copy-tape copy-text copy-binary copy-random", copies, " ")
    split("-a,-f,listing of the binary tape,listing of random bytes", works, ",")
    for (m = 1; m <= 4; ++m) {
      printf "| %s |", works[m]
      for (i = 1; i <= n; ++i) printf " %s x |", ratio(modes[m] "-" names[i], copies[m])
      printf "\n"
    }
  }' <<<"$timings"

# Peak resident memory of each mode, small input and large, by GNU time.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

echo
echo "| mode | peak memory, 1 KiB | peak memory, $((size >> 20)) MiB |"
echo "|---|---|---|"
echo "| \`-f\` | $(peak "$tapewise" -f <"$data/small.txt") KiB | $(peak "$tapewise" -f <"$data/text.txt") KiB |"
echo "| \`-a\` | $(peak "$tapewise" -a <"$data/small.txt") KiB | $(peak "$tapewise" -a <"$data/text.tape") KiB |"
echo "| listing | $(peak "$tapewise" <"$data/small.txt") KiB | $(peak "$tapewise" <"$data/random.bin") KiB |"
echo "| report of a program tape | $(peak "$report" --program "$data/small.txt" || true) KiB | $(peak "$report" --program "$data/program.tape" || true) KiB |"

# The assembler, each run a whole process, against true.
benchmarks/assembler.sh "$build" "$runs"

# The merge of three reads, each run a whole process, against ten listings.
benchmarks/merge.sh "$build" "$runs"

for kernel in "${kernels[@]}"; do
  echo
  echo "microbenchmarks, kernel $kernel:"
  TAPEWISE_KERNEL=$kernel "$build/benchmarks/tapewise_bench" --benchmark_min_time="$min_time" 2>&1 |
    grep '^BM_'
done

# The Python module against the same calls in C++, where it is built.
echo
if [[ $python_module == ON ]]; then
  PYTHONPATH=$build/python /usr/bin/python3 benchmarks/python_bench.py "$data" \
    "$build/benchmarks/tapewise_whole_buffers" "$((runs < 5 ? runs : 5))"
else
  echo "the Python module: not timed (needs pybind11-dev and python3-dev)"
fi

# tapewise.js under node, with the wasm kernel and the plain one, against
# the program; where Debian's emscripten and node are installed, and
# esbuild, which the web workflow's page needs.
echo
if command -v emcc >/dev/null && command -v esbuild >/dev/null && command -v node >/dev/null; then
  cmake --workflow --preset web >/dev/null
  node benchmarks/tapewise_js.js build/wasm/web/tapewise.js "$data" "$tapewise" "$((runs < 5 ? runs : 5))"
else
  echo "tapewise.js: not timed (needs emscripten, esbuild and node)"
fi

# The page itself in headless Chromium (benchmarks/page_in_chromium.js):
# each job in the page's worker against the browser's own floor, and the
# first screen of the tape's picture; and its assembler
# (benchmarks/page_assembler.js), a keystroke in spacewar.mac to its tape
# drawn anew, and spacewar.rim opened to its source shown; where Debian's chromium and the
# playwright-core of package.json are installed, with emscripten and
# esbuild to build the page.
echo
missing=()
[[ -x /usr/bin/chromium ]] || missing+=("/usr/bin/chromium")
[[ -d node_modules/playwright-core ]] || missing+=("node_modules/playwright-core (npm ci)")
command -v emcc >/dev/null || missing+=("emscripten")
command -v esbuild >/dev/null || missing+=("esbuild")
command -v node >/dev/null || missing+=("node")
if ((${#missing[@]} == 0)); then
  cmake --workflow --preset web >/dev/null
  node benchmarks/page_in_chromium.js build/wasm/web "$data" "$build" "$((runs < 5 ? runs : 5))"
  node benchmarks/page_assembler.js build/wasm/web "$((runs < 5 ? runs : 5))"
else
  echo "the page in Chromium: not timed (missing: ${missing[*]})"
fi
