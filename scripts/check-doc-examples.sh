#!/usr/bin/env bash
# Runs every console example of the documents (README.md, docs/*.md, the
# READMEs of benchmarks/ and fuzz/) and the manual pages and checks that
# each command writes exactly the bytes shown under it:
#
#   scripts/check-doc-examples.sh build/default [--all] [--needing WHAT]
#
# An example is a fenced ```console block of a document, or an .EX block of
# a manual page in man/ whose first line is "$ \c": each line
# that starts with "$ " (in a page, "$ \c" and then a .B line) is a
# command, and the lines after it, up to the next command, are what a
# terminal shows, ending with a line feed. A program that never ends its
# output with one is shown with "; echo" after the command. A code block
# whose first line is "// NAME.cpp" (or .h) is written to NAME.cpp for the
# examples after it.
#
# The commands run with bash, standard input from /dev/null, standard error
# with standard output, the build folder first on PATH, in a folder of
# their own (one for each document) that holds a copy of examples/; for
# pkg-config they get an install of the build in a temporary prefix. For
# "import tapewise", python3 is the Python the module was built for, with
# the module on PYTHONPATH: the build's own (a build with
# TAPEWISE_BUILD_PYTHON), else the python preset's, build/python.
#
# Each example needs something beyond the program, or nothing: "simulator"
# (a command that runs pdp1), "library" (pkg-config and a c++, to build
# against the installed library), "python" (import tapewise), or "nothing".
# --needing WHAT runs only the examples that need WHAT, so that a test for
# each can say by its own name which examples were left out; without it,
# all run. An example whose need is missing here is skipped, named with
# why; the exit status is then 77 if nothing failed, and --all makes a
# skip a failure.
set -euo pipefail
usage="usage: scripts/check-doc-examples.sh BUILD_DIR [--all] [--needing nothing|simulator|library|python]"
build=$(cd "${1:?$usage}" && pwd)
shift
all=false
needing=""
while (($# > 0)); do
  case $1 in
    --all) all=true ;;
    --needing)
      needing=${2:?$usage}
      shift
      [[ $needing =~ ^(nothing|simulator|library|python)$ ]] || { echo "$usage" >&2; exit 2; }
      ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[[ -x $build/tapewise ]] || { echo "no program at $build/tapewise"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export PATH="$build:$PATH"
# examples/pdp1/run.sh runs this program instead of building one.
export TAPEWISE_PROGRAM="$build/tapewise"
export LC_ALL=C

# Prints the examples and files of one document as records: "FILE name",
# "EXAMPLE line", "$command", "|line" (of a file or of output), "END", and
# "ERROR line: what" for what it cannot read.
extract() {
  awk '
    function fail(what) { print "ERROR " NR ": " what; bad = 1 }
    # A page'"'"'s text as the terminal shows it; an escape not known here
    # fails rather than being guessed.
    function unescape(text,    out, i, c, name) {
      out = ""
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c != "\\") { out = out c; continue }
        c = substr(text, ++i, 1)
        if (c == "-") out = out "-"
        else if (c == "e") out = out "\\"
        else if (c == "&") out = out
        else if (c == "t") out = out "\t"
        else if (c == "(") {
          name = substr(text, i + 1, 2); i += 2
          if (name == "aq") out = out "\047"
          else if (name == "dq") out = out "\""
          else if (name == "ti") out = out "~"
          else if (name == "ha") out = out "^"
          else if (name == "ga") out = out "`"
          else fail("unknown escape \\(" name)
        } else fail("unknown escape \\" c)
      }
      return out
    }
    function start(kind_here) {
      kind = kind_here
      if (kind == "console") print "EXAMPLE " NR
    }
    function finish() {
      if (kind == "console" && !commands) fail("an example with no command")
      if (kind == "console" || kind == "file") print "END"
      kind = ""; block = 0; commands = 0
    }
    function file_start(line) {
      if (match(line, /^\/\/ [A-Za-z0-9_]+\.(cpp|h)$/)) {
        print "FILE " substr(line, 4)
        start("file")
        return 1
      }
      return 0
    }
    function console_line(line) {
      if (substr(line, 1, 2) == "$ ") { print "$" substr(line, 3); commands++ }
      else if (!commands) fail("output before the first command")
      else print "|" line
    }

    page == 0 {
      # Markdown: fenced blocks, which may be indented (in a list).
      if (!block && match($0, /^ *```/)) {
        block = 1; indent = RLENGTH - 3; first = 1
        kind = substr($0, RLENGTH + 1) == "console" ? "console" : "code"
        if (kind == "console") start("console")
        next
      }
      if (!block) next
      if ($0 ~ /^ *```[ ]*$/) { finish(); next }
      line = $0
      if (substr(line, 1, indent) ~ /^ *$/) line = substr(line, indent + 1)
      if (kind == "code" && first) { first = 0; if (!file_start(line)) kind = "skip"; else print "|" line; next }
      if (kind == "file") print "|" line
      else if (kind == "console") console_line(line)
      next
    }

    # The manual pages: .EX to .EE.
    /^\.EX/ { block = 1; first = 1; kind = ""; next }
    /^\.EE/ { if (block) finish(); next }
    !block { next }
    first {
      first = 0
      if ($0 == "$ \\c") start("console")
      else if (file_start(unescape($0))) { print "|" unescape($0); next }
      else { kind = "skip"; next }
    }
    kind == "console" && $0 == "$ \\c" { command = 1; next }
    kind == "console" && command {
      command = 0
      if (substr($0, 1, 3) != ".B ") { fail("\"$ \\c\" not followed by .B"); next }
      # .B joins its words with single spaces; quotes would group them.
      if (index($0, "\"")) { fail("a quote in a .B command"); next }
      line = substr($0, 4); gsub(/ +/, " ", line)
      console_line("$ " unescape(line)); next
    }
    kind == "console" || kind == "file" {
      if (substr($0, 1, 1) == ".") { fail("a request inside an example: " $0); next }
      if (kind == "console") console_line(unescape($0)); else print "|" unescape($0)
    }
    END { if (block) fail("a block that does not end") }
  ' page="$2" "$1"
}

# The Python module and its Python, where one is built.
python_build=""
for candidate in "$build" "$source_dir/build/python"; do
  if [[ -f $candidate/python/tapewise/__init__.py ]]; then
    python_build=$candidate
    break
  fi
done
if [[ -n $python_build ]]; then
  python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$python_build/CMakeCache.txt")
  mkdir "$root/python-bin"
  ln -s "${python:-/usr/bin/python3}" "$root/python-bin/python3"
  export PATH="$root/python-bin:$PATH"
  export PYTHONPATH="$python_build/python" PYTHONDONTWRITEBYTECODE=1
fi

# The library, installed where pkg-config finds it, the first time an
# example asks for it.
installed=false
install_library() {
  $installed && return
  "${CMAKE:-cmake}" --install "$build" --prefix "$root/prefix" >/dev/null
  pc=$(find "$root/prefix" -name tapewise.pc)
  export PKG_CONFIG_PATH="${pc%/*}"
  # A shared build's library is where the README says a program needs it.
  export LD_LIBRARY_PATH="${pc%/pkgconfig/*}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  installed=true
}

# What an example needs beyond the program: the first of its commands
# that needs something decides.
need_of() {
  local line
  for line in "$@"; do
    [[ $line == *pdp1* ]] && { echo simulator; return; }
    [[ $line == *pkg-config* ]] && { echo library; return; }
    [[ $line == *"import tapewise"* ]] && { echo python; return; }
  done
  echo nothing
}

# Why an example with that need cannot run here, if it cannot.
missing_for() {
  case $1 in
    simulator) command -v pdp1 >/dev/null || echo "pdp1 is not installed (apt-get install simh)" ;;
    library)
      { command -v pkg-config && command -v c++; } >/dev/null ||
        echo "pkg-config or c++ is not installed"
      ;;
    python)
      [[ -n $python_build ]] ||
        echo "the Python module is not built (cmake --workflow --preset python)"
      ;;
  esac
}

examples=0
commands=0
skipped=0
failed=0
left_out=0

# Runs one example: the commands in order, each checked against its lines.
run_example() {
  local where=$1 work=$2 need why i
  shift 2
  need=$(need_of "${command_list[@]}")
  if [[ -n $needing && $need != "$needing" ]]; then
    left_out=$((left_out + 1))
    return
  fi
  examples=$((examples + 1))
  why=$(missing_for "$need")
  if [[ -n $why ]]; then
    echo "$where: skipped, $why"
    skipped=$((skipped + 1))
    return
  fi
  for i in "${!command_list[@]}"; do
    [[ ${command_list[i]} == *pkg-config* ]] && install_library
    commands=$((commands + 1))
    printf '%s' "${shown[i]}" >"$root/shown"
    (cd "$work" && timeout 60 bash -c "${command_list[i]}" </dev/null >"$root/ran" 2>&1) || true
    if ! cmp -s "$root/shown" "$root/ran"; then
      echo "$where: \$ ${command_list[i]}"
      echo "  shows (-) and writes (+), with cat -A:"
      diff -u <(cat -A "$root/shown") <(cat -A "$root/ran") | tail -n +3 | sed 's/^/  /' || true
      failed=$((failed + 1))
    fi
  done
}

# The documents, each named once. A Markdown file elsewhere in the source
# with a console example would go unchecked, so it fails here.
documents=(README.md)
for document in "$source_dir"/docs/*.md; do documents+=("docs/${document##*/}"); done
((${#documents[@]} > 1)) || { echo "no documents in $source_dir/docs"; exit 1; }
documents+=(benchmarks/README.md fuzz/README.md man/tapewise.1 man/tapewise-unlist.1
  man/tapewise-report.1 man/tapewise-compare.1 man/tapewise-merge.1 man/tapewise-asm.1
  man/tapewise.3)
while IFS= read -r -d '' markdown; do
  markdown=${markdown#"$source_dir"/}
  grep -q '^ *```console' "$source_dir/$markdown" || continue
  [[ " ${documents[*]} " == *" $markdown "* ]] && continue
  echo "$markdown: console examples that this script is not given"
  failed=$((failed + 1))
done < <(find "$source_dir" \( -name build -o -name node_modules -o -name .git \) -prune \
  -o -name '*.md' -type f -print0)

for document in "${documents[@]}"; do
  [[ -f $source_dir/$document ]] || { echo "$document: missing"; failed=$((failed + 1)); continue; }
  work="$root/${document//\//_}"
  mkdir "$work"
  cp -R "$source_dir/examples" "$work/examples"
  page=1
  [[ $document == *.md ]] && page=0
  mode=""
  while IFS= read -r record; do
    case $mode:$record in
      *:"ERROR "*)
        echo "$document:${record#ERROR }"
        failed=$((failed + 1))
        ;;
      :"FILE "*)
        mode="file"
        file="$work/${record#FILE }"
        : >"$file"
        ;;
      :"EXAMPLE "*)
        mode="example"
        where="$document:${record#EXAMPLE }"
        command_list=()
        shown=()
        ;;
      file:"|"*) printf "%s\n" "${record:1}" >>"$file" ;;
      example:"$"*)
        command_list+=("${record:1}")
        shown+=("")
        ;;
      example:"|"*) shown[${#shown[@]} - 1]+="${record:1}"$'\n' ;;
      example:END)
        run_example "$where" "$work"
        mode=""
        ;;
      file:END) mode="" ;;
      *)
        echo "$document: cannot read the record: $record"
        failed=$((failed + 1))
        ;;
    esac
  done < <(extract "$source_dir/$document" "$page")
done

echo "$examples examples${needing:+ needing $needing}, $commands commands checked, $skipped examples skipped, $failed failures${needing:+ ($left_out examples with other needs left to the other runs)}"
((failed == 0)) || exit 1
((skipped == 0)) && exit 0
$all && { echo "--all: no example may be skipped"; exit 1; }
exit 77
