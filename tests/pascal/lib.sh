# Shared by the scripts in tests/pascal: sourced, not run.
# Each script is called as: SCRIPT QUILMAR_BINARY SOURCE_DIR [CORPUS_DIR]; an empty or missing
# CORPUS_DIR means there is no corpus.
set -euo pipefail

quilmar=${1:?usage: $0 QUILMAR_BINARY SOURCE_DIR [CORPUS_DIR]}
[[ $quilmar == /* ]] || quilmar=$PWD/$quilmar
top=$(cd "${2:?}" && pwd)
corpus_given=${3:-}
corpus=
if [[ -n ${3:-} && -d ${3:-} ]]; then corpus=$(cd "$3" && pwd); fi
# What ctest takes for "skipped".
skipped_status=77
here=$top/tests/pascal
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A missing tool is a failure, never a skip.
require_tools() {
  local tool missing=0
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool is missing (install the packages the README lists)"
      missing=1
    fi
  done
  [[ -x $quilmar ]] || { echo "FAIL: no converter at $quilmar"; missing=1; }
  ((missing == 0)) || exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compile_units DIR UNIT_SOURCE...: builds units once, for every program after.
compile_units() {
  local dir=$1 source
  shift
  mkdir -p "$dir"
  for source in "$@"; do
    if ! fpc -Mtp -Facthreads -Fu"$(dirname "$source")" -FU"$dir" "$source" >"$dir/fpc.log" 2>&1; then
      cat "$dir/fpc.log"
      echo "FAIL: unit $source does not compile"
      exit 1
    fi
  done
}

# compile_program UNITS_DIR PROGRAM.PAS: the executable lands beside the program.
compile_program() {
  local units=$1 program=$2 dir
  dir=$(dirname "$program")
  if ! fpc -Mtp -Facthreads -Fu"$units" -FU"$dir" -FE"$dir" "$program" >"$dir/fpc.log" 2>&1; then
    grep -E 'Error|Fatal' "$dir/fpc.log" | head -n 5 || true
    return 1
  fi
}

# convert_drawing DXF NAME TYPED: converts DXF, copied into a folder of its own as
# NAME.DXF, by typing TYPED at the prompt. Prints the folder. Returns 1 when the
# run did not end normally, that is with THE END as the last line shown.
convert_drawing() {
  local dxf=$1 name=$2 typed=${3:-$2} dir
  dir=$work/convert/$(echo "$name" | tr '/\\ ' '___')
  mkdir -p "$(dirname "$dir/$name")"
  cp "$dxf" "$dir/$name.DXF"
  echo "$dir"
  (cd "$dir" && printf '%s\r' "$typed" | timeout 60 "$quilmar" >stdout.txt 2>stderr.txt) || return 1
  [[ $(tr -d '\r' <"$dir/stdout.txt" | awk 'NF { last = $0 } END { print last }') == "THE END" ]]
}

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# finish_without_corpus: the other checks passed; the corpus was not there to check. With
# QUILMAR_REQUIRE_CORPUS=1 (as in CI) that is a failure, else a skip.
finish_without_corpus() {
  finish
  if [[ ${QUILMAR_REQUIRE_CORPUS:-} == 1 ]]; then
    echo "FAIL: no corpus at '$corpus_given', and QUILMAR_REQUIRE_CORPUS=1"
    exit 1
  fi
  echo "SKIPPED: no corpus (set QUILMAR_CORPUS_DIR when configuring to check its drawings)"
  exit "$skipped_status"
}
