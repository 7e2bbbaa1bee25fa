#!/usr/bin/env bash
# The kernels that x86-64 processors without AVX-512, AVX2 or BMI1 report,
# under qemu-x86_64, and the program on each of them: a kernel guarded by
# the wrong check is reported where it cannot run, and dies there with
# SIGILL.
#
#   Nehalem (no AVX)                        portable plain
#   Haswell without BMI1 (and BMI2)         portable plain
#   Haswell (AVX2, BMI1 and BMI2)           avx2 portable plain
#
# BMI2 goes with BMI1: with BMI2 left on, the C library picks string
# routines with BMI2's bzhi, which qemu refuses on a processor without BMI1,
# and dies before tapewise has a say. qemu's TCG lacks a few of Haswell's
# system features; they are taken off the models so that it prints no
# warnings.
#
# Usage: x86_models_check.sh TAPEWISE_KERNELS TAPEWISE, the programs built
# from tools/kernels.cpp and cli/. Exits 77 (skipped) when qemu-x86_64 is not
# installed (on Debian and Ubuntu: apt-get install qemu-user).
set -euo pipefail
# A program that dies here leaves no core file behind.
ulimit -c 0

if (($# != 2)); then
  echo "usage: $0 TAPEWISE_KERNELS TAPEWISE" >&2
  exit 2
fi
if ! command -v qemu-x86_64 >/dev/null; then
  echo "SKIPPED: qemu-x86_64 is not installed (apt-get install qemu-user)"
  exit 77
fi
kernels=$1
program=$2
emulator=qemu-x86_64
quiet=,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm
models=(Nehalem "Haswell,-bmi1,-bmi2$quiet" "Haswell$quiet")
names=(Nehalem "Haswell without BMI1" Haswell)
expected=("portable plain" "portable plain" "avx2 portable plain")

work="$(mktemp -d "${TMPDIR:-/tmp}/tapewise-qemu.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A text with both cases, long enough for whole blocks of the vector loops;
# its tape; and every byte value, for the listing.
for i in $(seq 40); do printf 'The PDP-1 punched %d Words, (and) @tabs\t!\n' "$i"; done >"$work/text"
"$program" -f <"$work/text" >"$work/tape"
every_byte=$(printf '\\%03o' $(seq 0 255))
for _ in $(seq 8); do printf '%b' "$every_byte"; done >"$work/bytes"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

for m in "${!models[@]}"; do
  on=(env -u TAPEWISE_KERNEL "$emulator" -cpu "${models[m]}")
  status=0
  got=$("${on[@]}" "$kernels") || status=$?
  echo "${names[m]}: $got"
  ((status == 0)) || fail "${names[m]}: tapewise_kernels: status $status"
  [[ $got == "${expected[m]}" ]] || fail "${names[m]}: kernels '$got', expected '${expected[m]}'"
  # The program, with the kernel it picks there, writes what it writes here.
  for run in "-f text" "-a tape" "bytes" "3 0 bytes"; do
    read -r -a args <<<"$run"
    input=${args[-1]}
    unset 'args[-1]'
    status=0
    "${on[@]}" "$program" "${args[@]}" <"$work/$input" >"$work/got" || status=$?
    if ((status != 0)); then
      fail "${names[m]}: tapewise ${args[*]} < $input: status $status"
    elif ! "$program" "${args[@]}" <"$work/$input" | cmp -s - "$work/got"; then
      fail "${names[m]}: tapewise ${args[*]} < $input: not what it writes here"
    fi
  done
done
((failures == 0))
