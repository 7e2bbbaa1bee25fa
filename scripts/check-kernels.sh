#!/usr/bin/env bash
# Checks which kernels a build's test suite runs: the converters' suites are
# instantiated once for each kernel the target runs, so the kernels are read
# from the names of one of their tests, as ctest lists them. A target that
# lost a kernel, or gained one, fails.
#
#   scripts/check-kernels.sh build/aarch64 "neon portable plain"
set -euo pipefail

# One test that runs on every kernel, as suite/test: ctest names it
# <suite>/<test>/<kernel>. Change it here when the tests are reorganised.
kernel_test="Kernels/Convert.EncoderPunchesEveryCharacter"

usage='usage: scripts/check-kernels.sh BUILD_DIR "KERNEL ..."'
build=${1:?$usage}
expected=${2:?$usage}
pattern=${kernel_test//./\\.}

kernels=$(ctest --test-dir "$build" -N |
  sed -n "s|.*$pattern/\\([a-z0-9]*\\).*|\\1|p" | tr '\n' ' ')
kernels=${kernels% }
echo "$build: kernels $kernels"
[[ $kernels == "$expected" ]] || { echo "expected: $expected (from the names of $kernel_test)"; exit 1; }
