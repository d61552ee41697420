#!/usr/bin/env bash
# quilmar-prep's every end leaves the folder clean and an old file as it was: ending signals
# while it writes, a file size limit, a closed standard error, a file created meanwhile, and the
# odd outputs (a FIFO, a device, symbolic links, hard links, an old file's mode and owner).
#
#   prep_ends.sh QUILMAR_PREP SOURCE_DIR
set -uo pipefail
export LC_ALL=C
prep=${1:?usage: $0 QUILMAR_PREP SOURCE_DIR}
[[ $prep == /* ]] || prep=$PWD/$prep
top=$(cd "${2:?}" && pwd)
# The leak checker of a sanitizer build cannot run under strace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"
need_tool strace
cp "$top/examples/PLAN.DXF" plan.dxf
# A drawing of 2,000 lines (about 100 kB prepared).
awk 'BEGIN { print "0\nSECTION\n2\nENTITIES"
             for (i = 0; i < 2000; i++) printf "0\nLINE\n10\n%d\n20\n0\n11\n%d\n21\n100\n", i, i
             print "0\nENDSEC\n0\nEOF" }' >lines.dxf
# A background job of a script starts with SIGINT ignored; these start with every signal's
# default (run in the background only: it takes the place of its shell).
with_default_signals() {
  exec python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP): signal.signal(s, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

no_debris() {
  local left
  left=$(ls -A | grep '^\.quilmar-prep-' || true)
  [[ -z $left ]] || fail "$1: temporary files left: $left"
  rm -f .quilmar-prep-*
}


# An ending signal while the new file is written out (its fsync held for three seconds): the
# run ends by that signal, and neither the output nor a temporary file is left.
for signal in TERM INT HUP; do
  with_default_signals strace -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=3000000 \
    "$prep" plan.dxf SIGNAL.DXF 2>/dev/null &
  tracer=$!
  child=""
  for _ in $(seq 50); do
    child=$(pgrep -P "$tracer" || true)
    [[ -n $child ]] && ls -A | grep -q '^\.quilmar-prep-' && break
    sleep 0.1
  done
  sleep 0.5
  [[ -n $child ]] && kill "-$signal" "$child"
  { wait "$tracer"; } 2>/dev/null  # (no job report of the signal)
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  ((status == expected)) || fail "SIG$signal while writing: exit status $status, not $expected"
  [[ ! -e SIGNAL.DXF ]] || fail "SIG$signal while writing left SIGNAL.DXF"
  no_debris "SIG$signal while writing"
done

# The same while the threads explode a drawing of many chunks, more than they make ahead (its
# first body write held three seconds; the body has no name until the end).
awk 'BEGIN { print "0\nSECTION\n2\nENTITIES"
             for (i = 0; i < 120000; i++) printf "0\nCIRCLE\n10\n%d\n20\n%d\n40\n2.5\n", i, i % 97
             print "0\nENDSEC\n0\nEOF" }' >circles.dxf
for signal in TERM INT; do
  with_default_signals strace -f -o /dev/null -e trace=write \
    -e inject=write:delay_enter=3000000:when=1 "$prep" --jobs=4 circles.dxf SIGNAL.DXF 2>/dev/null &
  tracer=$!
  child=""
  threads=0
  for _ in $(seq 100); do  # until its threads run
    child=$(pgrep -P "$tracer" || true)
    [[ -n $child ]] && threads=$(ls "/proc/$child/task" 2>/dev/null | wc -l)
    ((threads > 1)) && break
    sleep 0.1
  done
  ((threads > 1)) || fail "SIG$signal on threads: no threads seen"
  [[ -n $child ]] && kill "-$signal" "$child"
  { wait "$tracer"; } 2>/dev/null
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  ((status == expected)) || fail "SIG$signal on threads: exit status $status, not $expected"
  [[ ! -e SIGNAL.DXF ]] || fail "SIG$signal on threads left SIGNAL.DXF"
  rm -f SIGNAL.DXF
  no_debris "SIG$signal on threads"
done

# A file size limit: the write fails and is reported (status 1), not a death by SIGXFSZ.
(ulimit -f 8; "$prep" lines.dxf LIMITED.DXF 2>err.txt)
status=$?
((status == 1)) || fail "under ulimit -f: exit status $status, not 1"
grep -q "LIMITED.DXF: cannot write: File too large" err.txt || fail "under ulimit -f: $(cat err.txt)"
[[ ! -e LIMITED.DXF ]] || fail "under ulimit -f: LIMITED.DXF left"
no_debris "under ulimit -f"

# A standard error nobody reads: the drawing is written and the status is 0.
( exec 2> >(exec true); sleep 0.2; "$prep" plan.dxf PIPE.DXF )
status=$?
((status == 0)) || fail "a closed standard error: exit status $status, not 0"
[[ -s PIPE.DXF ]] || fail "a closed standard error: PIPE.DXF not written"

# OUTPUT created by someone else while the drawing is written out: it is left as it is.
strace -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=1500000 \
  "$prep" plan.dxf RACE.DXF 2>err.txt &
tracer=$!
sleep 0.7
echo "someone else's" >RACE.DXF
wait "$tracer"
status=$?
((status == 1)) || fail "OUTPUT created meanwhile: exit status $status, not 1"
[[ $(cat RACE.DXF) == "someone else's" ]] || fail "OUTPUT created meanwhile was replaced"
grep -q "RACE.DXF: cannot write: another program created it meanwhile" err.txt ||
  fail "OUTPUT created meanwhile: $(cat err.txt)"
no_debris "OUTPUT created meanwhile"

# The data and then the folder are written out around the rename.
strace -f -o trace.txt -e trace=fsync,rename,renameat2,openat "$prep" plan.dxf SYNCED.DXF 2>/dev/null
awk '/fsync\(/ { if (!renamed) before = 1; else after = 1 } /rename/ { renamed = 1 }
     END { exit !(before && after) }' trace.txt || fail "no fsync before and after the rename: $(grep -E 'fsync|rename' trace.txt)"

# --force keeps the old file's mode, owner and group.
"$prep" plan.dxf KEPT.DXF 2>/dev/null
chmod 0600 KEPT.DXF
owner=$(id -u nobody 2>/dev/null || true)
if ((EUID == 0)) && [[ -n $owner ]]; then chown nobody:nogroup KEPT.DXF 2>/dev/null || chown nobody KEPT.DXF; fi
before=$(stat -c '%a %u %g' KEPT.DXF)
"$prep" --force plan.dxf KEPT.DXF 2>/dev/null || fail "--force over KEPT.DXF failed"
[[ $(stat -c '%a %u %g' KEPT.DXF) == "$before" ]] ||
  fail "--force changed mode, owner or group: $before -> $(stat -c '%a %u %g' KEPT.DXF)"

# A hard-linked old file: the other name keeps the old drawing, and the report says so.
"$prep" plan.dxf LINKED.DXF 2>/dev/null
ln LINKED.DXF other-name.dxf
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n' >line.dxf
"$prep" --force line.dxf LINKED.DXF 2>err.txt || fail "--force over a hard link failed"
grep -q "LINKED.DXF had 1 other name(s) (hard links); they keep the old drawing" err.txt ||
  fail "the split link is not reported: $(cat err.txt)"
cmp -s LINKED.DXF other-name.dxf && fail "the other name changed with LINKED.DXF"

# What is not a regular file is never replaced, not even with --force (status 2); a symbolic
# link is judged by what it points to, and one that points nowhere counts as existing.
mkfifo fifo.dxf
"$prep" plan.dxf fifo.dxf 2>err.txt
(($? == 2)) || fail "a FIFO as OUTPUT without --force: not a usage error"
timeout 10 "$prep" --force plan.dxf fifo.dxf 2>err.txt
(($? == 2)) || fail "a FIFO as OUTPUT with --force: not a usage error"
grep -q "fifo.dxf is not a regular file" err.txt || fail "a FIFO as OUTPUT: $(cat err.txt)"
[[ -p fifo.dxf ]] || fail "the FIFO was replaced"
ln -s /dev/null device.dxf
"$prep" --force plan.dxf device.dxf 2>err.txt
(($? == 2)) || fail "a link to a device as OUTPUT: not a usage error"
[[ -L device.dxf && -c /dev/null ]] || fail "the link to a device was replaced"
ln -s nowhere.dxf dangling.dxf
"$prep" plan.dxf dangling.dxf 2>err.txt
(($? == 2)) || fail "a dangling link as OUTPUT without --force: not a usage error"
[[ -L dangling.dxf && ! -e nowhere.dxf ]] || fail "a dangling link was replaced without --force"
"$prep" plan.dxf TARGET.DXF 2>/dev/null
ln -s TARGET.DXF pointer.dxf
"$prep" --force line.dxf pointer.dxf 2>/dev/null || fail "--force over a link to a regular file failed"
[[ -L pointer.dxf ]] || fail "the link itself was replaced, not the file it points to"
grep -q LINE TARGET.DXF && ! grep -q CIRCLE TARGET.DXF || fail "the file the link points to was not replaced"
no_debris "odd outputs"

# Endless inputs: the first kilobytes of a device decide that it is no drawing.
for device in /dev/zero /dev/urandom; do
  timeout 20 "$prep" "$device" ENDLESS.DXF 2>err.txt
  status=$?
  ((status == 1)) || fail "$device as INPUT: exit status $status, not 1"
  grep -q "not a DXF drawing" err.txt || fail "$device as INPUT: $(cat err.txt)"
done
[[ ! -e ENDLESS.DXF ]] || fail "an endless input left ENDLESS.DXF"

end_checks
