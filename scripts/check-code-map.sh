#!/usr/bin/env bash
# Checks that the code map, the section "The code" of docs/building.md,
# names every file of the source tree that holds code, a build rule or a
# test: by its path, or by its name in backquotes ("`reader.cpp`"). A file
# added, moved or renamed without a word in the map fails here, saying
# which. Exit status 77 (skipped) outside a git checkout.
#
#   scripts/check-code-map.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The files are git's: a source tree without its history has no list.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "not a git checkout: the code map is not checked"; exit 77; }

map=$(awk '/^## The code$/ { on = 1; next } /^## / { on = 0 } on' docs/building.md)
[[ -n $map ]] || { echo "docs/building.md has no section \"## The code\""; exit 1; }

unnamed=0
while IFS= read -r file; do
  name=${file##*/}
  [[ $map == *"\`$name\`"* || $map == *"$file"* ]] && continue
  echo "docs/building.md, The code: $file is not named"
  unnamed=$((unnamed + 1))
done < <(git ls-files --cached --others --exclude-standard -- include src cli python web tests tools examples benchmarks fuzz scripts cmake |
  grep -E '\.(cpp|h|js|py|pyi|sh|cmake|in|html|css)$')
((unnamed == 0)) || { echo "$unnamed files not named in the code map"; exit 1; }
echo "the code map names every file"
