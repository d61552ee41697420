#!/usr/bin/env bash
# quilmar-prep on threads: a drawing of many chunks is written byte for byte as on one thread,
# with the same report, also when no thread can be started or only the first (clone failing
# under strace). prep_ends.sh lands ending signals while the threads run.
#
#   prep_threads.sh QUILMAR_PREP
set -uo pipefail
export LC_ALL=C
prep=${1:?usage: $0 QUILMAR_PREP}
[[ $prep == /* ]] || prep=$PWD/$prep
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"
need_tool strace
# About 4 MB: lines, circles and polylines with their vertices, a dozen chunks and more.
awk 'BEGIN { print "0\nSECTION\n2\nENTITIES"
             for (i = 0; i < 20000; i++) {
               printf "0\nLINE\n8\n0\n10\n%d.5\n20\n0\n11\n%d\n21\n100.25\n", i, i
               printf "0\nCIRCLE\n8\n0\n10\n%d\n20\n%d\n40\n2.5\n", i, i % 97
               printf "0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n%d\n20\n1\n42\n0.5\n0\nVERTEX\n10\n%d\n20\n9\n0\nSEQEND\n", i, i + 3
             }
             print "0\nENDSEC\n0\nEOF" }' >in.dxf

# run NAME [COMMAND PREFIX...] -- OPTIONS...: prepares in.dxf into NAME.DXF, the report in NAME.txt
# with the output's name taken out; prints the exit status.
run() {
  local name=$1 prefix=()
  shift
  while [[ $1 != -- ]]; do prefix+=("$1"); shift; done
  shift
  "${prefix[@]}" "$prep" -f "$@" in.dxf "$name.DXF" 2>"$name.err"
  local status=$?
  sed "s/$name\.DXF/OUT.DXF/g" "$name.err" >"$name.txt"
  echo "$status"
}

same_as_one_thread() {
  local name=$1 status=$2
  ((status == 0)) || fail "$name: exit status $status: $(head -c 300 "$name.err")"
  cmp -s ONE.DXF "$name.DXF" || fail "$name: the drawing differs from the one of --jobs=1"
  cmp -s ONE.txt "$name.txt" || fail "$name: the report differs: $(diff ONE.txt "$name.txt" | head -5)"
}

status=$(run ONE -- --jobs=1)
((status == 0)) || fail "--jobs=1: exit status $status: $(cat ONE.err)"
for jobs in 2 4 8; do
  same_as_one_thread "JOBS$jobs" "$(run "JOBS$jobs" -- --jobs=$jobs)"
done
same_as_one_thread DEFAULT "$(run DEFAULT --)"
# No thread can be started, or only the first.
same_as_one_thread NOTHREAD "$(run NOTHREAD strace -f -qq -o /dev/null \
  -e inject=clone3,clone:error=EAGAIN -- --jobs=4)"
same_as_one_thread FIRST "$(run FIRST strace -f -qq -o /dev/null \
  -e inject=clone3,clone:error=EAGAIN:when=2+ -- --jobs=4)"

end_checks "prep_threads: every run sound"
