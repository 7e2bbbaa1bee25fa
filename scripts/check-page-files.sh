#!/usr/bin/env bash
# Checks that a folder holds the page whole and nothing else: index.html
# and every file it loads (its stylesheet, its scripts, tapewise.js and
# tapewise_worker.js), each a plain file, and no other file or folder. So
# an install or a package that misses a script, or takes along one the
# page no longer loads, fails here and not in a user's browser.
#
#   scripts/check-page-files.sh /usr/share/tapewise/page
set -euo pipefail
dir=${1:?usage: scripts/check-page-files.sh PAGE_FOLDER}

[[ -f $dir/index.html ]] || { echo "no page in $dir: no index.html"; exit 1; }
expected=$({
  echo index.html
  grep -oE '<(script|link)[^>]* (src|href)="[^"]*"' "$dir/index.html" |
    sed -E 's/.* (src|href)="([^"]*)"$/\2/'
} | sort -u)
found=$(find "$dir" -mindepth 1 \( -type f -printf '%P\n' \) -o -printf '%P (not a plain file)\n' | sort)
if [[ $found != "$expected" ]]; then
  echo "the page in $dir is not what its index.html loads (<: loaded, >: there):"
  diff <(echo "$expected") <(echo "$found") | grep '^[<>]'
  exit 1
fi
echo "the page in $dir: index.html and the $(($(wc -l <<<"$expected") - 1)) files it loads"
