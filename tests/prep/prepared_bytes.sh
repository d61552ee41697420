#!/usr/bin/env bash
# What quilmar-prep writes for every drawing of examples/ and of the corpus, plain, with --fit
# and with --no-explode, held to the SHA-256 digests in prepared_digests.txt: work on the
# preparer's speed and memory must not change a byte. A drawing it refuses is listed as
# "refused" and must stay refused.
#
#   prepared_bytes.sh QUILMAR_PREP SOURCE_DIR CORPUS_DIR [--record]
# --record writes the table anew from this build (only when an output is meant to change).
# Without the corpus, its rows are left unchecked and the script exits with 77 (skipped), or
# fails under QUILMAR_REQUIRE_CORPUS=1.
set -uo pipefail
export LC_ALL=C
prep=${1:?usage: $0 QUILMAR_PREP SOURCE_DIR CORPUS_DIR [--record]}
[[ $prep == /* ]] || prep=$PWD/$prep
top=$(cd "${2:?}" && pwd)
corpus=${3-}
record=${4-}
table=$top/tests/prep/prepared_digests.txt
[[ -n $corpus && -d $corpus ]] && corpus=$(cd "$corpus" && pwd) || corpus=
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# digest MODE PATH: the digest of what the preparer writes, or "refused".
digest() {
  local mode=$1 path=$2 options=()
  case $mode in
    fit) options=(--fit) ;;
    no-explode) options=(--no-explode) ;;
  esac
  rm -f "$work/OUT.DXF"
  if "$prep" -q -f "${options[@]}" "$path" "$work/OUT.DXF" 2>/dev/null; then
    sha256sum <"$work/OUT.DXF" | cut -d' ' -f1
  else
    echo refused
  fi
}

rows() {
  local source=$1 folder=$2 path
  for path in "$folder"/*; do
    case ${path,,} in *.dxf) ;; *) continue ;; esac
    for mode in plain fit no-explode; do
      echo "$(digest "$mode" "$path") $mode $source/${path##*/}"
    done
  done
}

if [[ $record == --record ]]; then
  [[ -n $corpus ]] || { echo "FAIL: --record needs the corpus"; exit 1; }
  { rows examples "$top/examples"; rows corpus "$corpus"; } >"$table"
  echo "recorded $(wc -l <"$table") digests"
  exit 0
fi

failures=0
checked=0
while read -r expected mode name; do
  source=${name%%/*}
  file=${name#*/}
  case $source in
    examples) folder=$top/examples ;;
    corpus) [[ -n $corpus ]] || continue; folder=$corpus ;;
  esac
  got=$(digest "$mode" "$folder/$file")
  checked=$((checked + 1))
  [[ $got == "$expected" ]] || { echo "FAIL: $mode $name: $got, not $expected"; failures=$((failures + 1)); }
done <"$table"
echo "$checked outputs compared, $failures differ"
((failures == 0)) || exit 1
if [[ -z $corpus ]]; then
  [[ -n ${QUILMAR_REQUIRE_CORPUS:-} ]] && { echo "FAIL: the corpus is required"; exit 1; }
  echo "the corpus is missing: its outputs are not compared"
  exit 77
fi
