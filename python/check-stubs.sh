#!/bin/sh
# The type stubs (python/tapewise/__init__.pyi) against the module as
# built, with mypy's stubtest: every name the module has, of the kind it
# is, read-only where it is, and nothing the module lacks; what stubtest
# cannot judge is in python/stubtest-allowlist.txt, each entry saying why.
# The arguments of each signature, which stubtest cannot see in a compiled
# module, are python/tests/test_stubs.py's.
#
#   python/check-stubs.sh DIR [--all]
#
# DIR holds the package as built (build/<preset>/python). Where the Python
# ($PYTHON, else /usr/bin/python3) has no mypy (Debian: python3-mypy), it
# is skipped, with status 77, unless --all says it may not be.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$1" && pwd)
python=${PYTHON:-/usr/bin/python3}
if ! "$python" -c 'import mypy.stubtest' 2>/dev/null; then
  echo "no mypy for $python (Debian: apt-get install python3-mypy)"
  [ "${2:-}" = --all ] && exit 1
  echo "skipped: the stubs are not checked"
  exit 77
fi
# mypy finds the package in the folder it runs in, and keeps its cache there.
cd "$dir"
PYTHONPATH=$dir exec "$python" -m mypy.stubtest tapewise --allowlist "$here/stubtest-allowlist.txt"
