#!/usr/bin/env bash
# The quilmar-prep program itself: options, names, what it refuses, exit statuses, the report,
# and that a failure leaves no file behind.
#
#   program.sh QUILMAR_PREP SOURCE_DIR
set -uo pipefail
export LC_ALL=C
prep=${1:?usage: $0 QUILMAR_PREP SOURCE_DIR}
[[ $prep == /* ]] || prep=$PWD/$prep
top=$(cd "${2:?}" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell_checks.sh"
need_tool strace

# expect STATUS DESCRIPTION COMMAND...: runs the command, keeps stdout and stderr.
expect() {
  local status=$1 what=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local got=$?
  ((got == status)) || fail "$what: exit status $got, not $status: $(head -c 300 err.txt)"
}

cp "$top/examples/PLAN.DXF" ./plan.dxf
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5\n20\n2\n11\n3\n21\n4\n0\nEOF\n' >modern.dxf

expect 0 "--version" "$prep" --version
grep -qx "quilmar-prep [0-9][0-9.]*" out.txt || fail "--version prints '$(cat out.txt)'"
expect 0 "--help" "$prep" --help
grep -q "^Usage: quilmar-prep \[OPTION\]... INPUT \[OUTPUT\]" out.txt || fail "--help lacks the usage line"
expect 2 "no arguments" "$prep"
grep -q "no INPUT drawing given" err.txt && grep -q "Try 'quilmar-prep --help'" err.txt ||
  fail "a usage error says what and where to look: $(cat err.txt)"
expect 2 "an unknown option" "$prep" --bogus modern.dxf
expect 1 "a missing input" "$prep" missing.dxf
grep -q "missing.dxf: cannot read: No such file or directory" err.txt || fail "missing input: $(cat err.txt)"
[[ ! -e MISSING.DXF ]] || fail "a failed run left MISSING.DXF"

# The default name, the report, CR LF output.
expect 0 "a modern drawing" "$prep" modern.dxf
[[ -f MODERN.DXF ]] || fail "modern.dxf did not give MODERN.DXF"
grep -q "LINE: 1 read, made 1 LINE" err.txt || fail "the report: $(cat err.txt)"
[[ $(head -c 12 MODERN.DXF | od -An -tx1) == $(printf '  0\r\nSECTION' | od -An -tx1) ]] ||
  fail "the output does not start with '  0' CR LF SECTION"
expect 2 "an existing output without --force" "$prep" modern.dxf
grep -q "MODERN.DXF exists; give --force" err.txt || fail "existing output: $(cat err.txt)"
expect 0 "--force --quiet" "$prep" --force --quiet modern.dxf
[[ ! -s err.txt ]] || fail "--quiet still reported: $(cat err.txt)"

# --text: the converter's TEXT without --fit, strokes with it, none on request; a bad mode refused.
printf '0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n20\n1\nH\n0\nLINE\n10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n' >text.dxf
expect 0 "a text without --fit" "$prep" -f text.dxf TEXT.DXF
grep -q "TEXT: 1 read, made 1 TEXT" err.txt || fail "the converter's TEXT by default: $(cat err.txt)"
expect 0 "a text with --fit" "$prep" -f --fit text.dxf TEXT.DXF
grep -q "TEXT: 1 read, made 3 LINE" err.txt || fail "strokes with --fit: $(cat err.txt)"
expect 0 "--text=converter with --fit" "$prep" -f --fit --text=converter text.dxf TEXT.DXF
grep -q "TEXT: 1 read, made 1 TEXT" err.txt || fail "--text=converter: $(cat err.txt)"
expect 0 "--text=none" "$prep" -f --text=none text.dxf TEXT.DXF
grep -q "TEXT: 1 read; skipped 1 text left out (--text=none)" err.txt || fail "--text=none: $(cat err.txt)"
expect 2 "an unknown text mode" "$prep" -f --text=outline text.dxf TEXT.DXF
grep -q "the text mode must be strokes, converter or none: 'outline'" err.txt ||
  fail "an unknown text mode: $(cat err.txt)"

# Never the input, not even with --force; the case twin is named.
cp "$top/examples/PLAN.DXF" ./PLAN.DXF
expect 2 "the input as its own output" "$prep" --force PLAN.DXF
grep -q "is the input drawing" err.txt || fail "input as output: $(cat err.txt)"
cmp -s PLAN.DXF "$top/examples/PLAN.DXF" || fail "the input was changed"
rm PLAN.DXF
expect 0 "plan.dxf beside a new PLAN.DXF" "$prep" plan.dxf
grep -q "the folder holds PLAN.DXF plan.dxf; .*typing PLAN opens PLAN.DXF" err.txt ||
  fail "the case twins are not named: $(cat err.txt)"
expect 0 "a name the converter lists by its alias" "$prep" modern.dxf long-name.dxf
grep -q "note: quilmar lists long-name.dxf as LONG-N~1.DXF; typing LONG-N~1 opens it" err.txt ||
  fail "no note on long-name.dxf: $(cat err.txt)"
expect 0 "a name the converter cannot open" "$prep" modern.dxf plan.txt
grep -q "note: quilmar opens only drawings whose names end in .DXF; plan.txt is listed as PLAN.TXT" \
  err.txt || fail "no note on plan.txt: $(cat err.txt)"

# Unreadable input: the line and what was expected; nothing written.
printf '0\nSECTION\nbad\nx\n' >broken.dxf
expect 1 "a broken drawing" "$prep" broken.dxf
grep -q "broken.dxf: line 3: expected a group code (a whole number), found 'bad'" err.txt ||
  fail "broken drawing: $(cat err.txt)"
[[ ! -e BROKEN.DXF ]] || fail "a broken drawing left BROKEN.DXF"

# A drawing cut off before its end, and one that holds nothing: one line, nothing written.
head -c 40 modern.dxf >cut.dxf
for input in cut.dxf /dev/null; do
  expect 1 "$input, cut off or empty" "$prep" "$input" CUT.DXF
  [[ $(wc -l <err.txt) == 1 ]] && grep -Eq "line [0-9]+: the (drawing|file) ends" err.txt ||
    fail "$input: $(cat err.txt)"
  [[ ! -e CUT.DXF ]] || fail "$input left CUT.DXF"
done

# A folder that is not there, and a disk that fills while writing: status 1, and neither the
# output nor a temporary file is left.
expect 1 "a folder that is not there" "$prep" modern.dxf nowhere/OUT.DXF
grep -q "nowhere/OUT.DXF: cannot write: No such file or directory" err.txt || fail "no folder: $(cat err.txt)"
# A sanitizer build's runtime probes memory through writes to a pipe of its own and aborts when
# they fail, so there the full disk is left to the normal build (and to prep_faults.py).
if [[ ${ASAN_OPTIONS:-} != *abort_on_error* ]]; then
  expect 1 "a full disk" strace -f -o /dev/null -e trace=write -e inject=write:error=ENOSPC \
    "$prep" modern.dxf FULL.DXF
  [[ ! -e FULL.DXF ]] || fail "a full disk left FULL.DXF"
  leftovers=$(ls -A | grep '^\.quilmar-prep-' || true)
  [[ -z $leftovers ]] || fail "temporary files left: $leftovers"
fi

# Nothing from a drawing or a path reaches the terminal as a control byte: kind names, block
# names, offending values and file names are shown with \xNN.
esc=$'\e'
bell=$'\a'
printf '0\nSECTION\n2\nENTITIES\n0\nX%s]0;PWNED%s\n0\nEOF\n' "$esc" "$bell" >kind.dxf
printf '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB%s[2J\n0\nPOINT\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB%s[2J\n70\n30000\n71\n30000\n0\nENDSEC\n0\nEOF\n' "$esc" "$esc" >block.dxf
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1%s[31m\n0\nEOF\n' "$esc" >value.dxf
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n0\nEOF\n' >"name${esc}[2J.dxf"
while IFS='|' read -r what input shown; do
  rm -f OUT.DXF
  "$prep" "$input" OUT.DXF >out.txt 2>err.txt
  grep -q $'\e' err.txt && fail "$what: an escape byte reached standard error"
  grep -q $'\a' err.txt && fail "$what: a bell reached standard error"
  grep -qF "$shown" err.txt || fail "$what: '$shown' not in: $(cat err.txt)"
done <<END
a kind name|kind.dxf|X\x1b]0;PWNED\x07
a block name|block.dxf|B\x1b[2J
a value|value.dxf|1\x1b[31m
a file name|name${esc}[2J.dxf|name\x1b[2J.dxf
END
"$prep" --bogus$'\e'x modern.dxf 2>err.txt
grep -qF -- "--bogus\x1bx" err.txt || fail "an option: $(cat err.txt)"

end_checks
