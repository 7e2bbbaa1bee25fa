#!/usr/bin/env bash
# Runs tapewise on processors this machine is not: x86-64 models under
# qemu-x86_64 that lack AVX2 (Nehalem), or that show AVX2 but not BMI1,
# which the AVX2 loops are compiled for too. The program must pick a kernel
# the processor runs, never die with SIGILL, and give the same bytes as on
# this machine, whatever TAPEWISE_KERNEL asks for.
#
#   scripts/qemu-check.sh [build-folder]     (default build/default, built if needed)
#
# First the kernels each model reports, and the program with the one it
# picks there: tests/qemu/x86_models_check.sh, which the test suite runs as
# Qemu.X86Models. Then, on Nehalem and a Haswell without BMI1, the program
# in every mode with every kernel name, and the whole test suite. BMI2 goes
# with BMI1: with BMI2 left on, the C library picks string routines with
# BMI2's bzhi, which qemu refuses on a processor without BMI1, and dies
# before tapewise has a say. qemu's TCG lacks a few of Haswell's system
# features; they are taken off the models so that it prints no warnings.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
if [[ ! -x $build/tapewise || ! -x $build/tests/tapewise_tests || ! -x $build/tools/tapewise_kernels ]]; then
  cmake --preset default >/dev/null
  cmake --build "$build"
fi
program=$build/tapewise
tests=$build/tests/tapewise_tests
no_bmi=Haswell,-bmi1,-bmi2,-pcid,-x2apic,-tsc-deadline,-hle,-invpcid,-rtm

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tests/qemu/x86_models_check.sh "$build/tools/tapewise_kernels" "$program"

# The program on text, its tape and random bytes, in every mode and with
# every kernel name, against what it writes on this machine.
head -c 200000 /dev/urandom >"$scratch/random"
for i in $(seq 2000); do printf 'The PDP-1 punched %d Words, (and) @tabs\t!\n' "$i"; done >"$scratch/text"
"$program" -f <"$scratch/text" >"$scratch/tape"
for model in Nehalem "$no_bmi"; do
  for input in text tape random; do
    for args in -f -a "" "3 0"; do
      # shellcheck disable=SC2086  # the arguments are meant to split
      "$program" $args <"$scratch/$input" >"$scratch/want"
      for kernel in "" avx512 avx2 portable plain; do
        # shellcheck disable=SC2086
        TAPEWISE_KERNEL=$kernel qemu-x86_64 -cpu "$model" "$program" $args \
          <"$scratch/$input" >"$scratch/got" 2>"$scratch/err" ||
          { echo "$model: tapewise $args < $input, kernel '$kernel': status $?"; exit 1; }
        if ! cmp -s "$scratch/got" "$scratch/want" || [[ -s $scratch/err ]]; then
          echo "$model: tapewise $args < $input, kernel '$kernel': wrong output"
          exit 1
        fi
      done
    done
  done
  echo "$model: the program gives the same bytes in every mode, on every kernel name"
done

# The whole suite in one emulated process, which forks an emulated program
# for each test of the program. Now and then qemu-user's child hangs
# between that fork and its exec, before tapewise has run at all, and the
# test's deadline ends it; so the tests that failed are run once more on
# their own, and must pass then. The same tests run natively, with no
# second chance, in every workflow.
suite() {
  TAPEWISE_TEST_EMULATOR="qemu-x86_64 -cpu $1" qemu-x86_64 -cpu "$1" "$tests" --gtest_brief=1 "${@:2}"
}
for model in Nehalem "$no_bmi"; do
  echo "$model: the test suite"
  if ! suite "$model" >"$scratch/suite" 2>&1; then
    cat "$scratch/suite"
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\).*/\1/p' "$scratch/suite" | sort -u | paste -sd:)
    [[ -n $failed ]] || exit 1
    echo "$model: once more on their own: $failed"
    suite "$model" --gtest_filter="$failed" | tail -n 3
  fi
  tail -n 3 "$scratch/suite"
done
