#!/usr/bin/env bash
# tools/preview from a drawing of any kind: one command draws what the four commands by hand
# draw, leaves only the picture (with --keep the prepared drawing and the program too), and a
# failing step ends with that step's own message. A program beyond Free Pascal's block limit
# is drawn whole, from a split copy, and is itself left as it was.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C
require_tools fpc Xvfb xwd xwininfo xdotool convert identify compare
prep=$(dirname "$quilmar")/quilmar-prep
[[ -x $prep ]] || { echo "FAIL: no quilmar-prep beside $quilmar"; exit 1; }
export QUILMAR_BIN=$quilmar QUILMAR_PREP_BIN=$prep
preview=$top/tools/preview

# same_picture A B: the two PNGs have no pixel that differs.
same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
# listing DIR: the names in DIR, on one line.
listing() { (cd "$1" && ls -A | tr '\n' ' ' | sed 's/ $//'); }

# A drawing as a modern program stores it: LF line ends, which the converter alone reads as one
# long line.
lf_drawing="$work/lf/house plan.dxf"
mkdir -p "$work/lf"
tr -d '\r' <"$top/examples/HOUSE.DXF" >"$lf_drawing"

# The four commands by hand, in a folder of their own.
mkdir -p "$work/by-hand"
(cd "$work/by-hand" && "$prep" -q --fit "$lf_drawing" &&
  printf 'HOUSEPLA\r' | "$quilmar" >stdout.txt &&
  "$preview" HOUSEPLA.PAS by-hand.png >preview.txt) || fail "the commands by hand failed"

# One command: the same picture, each step reported, nothing else left beside it.
before=$failures
mkdir -p "$work/one"
cp "$lf_drawing" "$work/one/"
if (cd "$work/one" && "$preview" "house plan.dxf" plan.png >report.txt 2>errors.txt); then
  same_picture "$work/one/plan.png" "$work/by-hand/by-hand.png" ||
    fail "the one command drew another picture than the commands by hand"
  for step in "prepared: house plan.dxf -> HOUSEPLA.DXF (quilmar-prep --fit): " \
    "converted: HOUSEPLA.DXF -> HOUSEPLA.PAS (quilmar): " "compiled: HOUSEPLA.PAS (Free Pascal): " \
    "plan.png: 640 x 480"; do
    grep -qF -- "$step" "$work/one/report.txt" || fail "the report lacks \"$step\": $(cat "$work/one/report.txt")"
  done
  [[ $(listing "$work/one") == "errors.txt house plan.dxf plan.png report.txt" ]] ||
    fail "the one command left: $(listing "$work/one")"
  [[ ! -s $work/one/errors.txt ]] || fail "the one command wrote errors: $(cat "$work/one/errors.txt")"
else
  fail "the one command failed: $(cat "$work/one/errors.txt")"
fi
((failures > before)) || echo "ok   one command from a drawing with LF ends"

# --keep: the prepared drawing and the program, as the commands by hand make them; a second run
# replaces neither and draws nothing.
before=$failures
mkdir -p "$work/keep"
if "$preview" --keep "$lf_drawing" "$work/keep/plan.png" >"$work/keep.txt" 2>&1; then
  for file in HOUSEPLA.DXF HOUSEPLA.PAS; do
    cmp -s "$work/keep/$file" "$work/by-hand/$file" || fail "--keep left a $file other than the one by hand"
  done
  rm "$work/keep/plan.png"
  if "$preview" --keep "$lf_drawing" "$work/keep/plan.png" >"$work/keep.txt" 2>&1; then
    fail "--keep replaced the files it left before"
  fi
  grep -q "HOUSEPLA.DXF exists" "$work/keep.txt" || fail "--keep over kept files says: $(cat "$work/keep.txt")"
  [[ $(listing "$work/keep") == "HOUSEPLA.DXF HOUSEPLA.PAS" ]] || fail "--keep twice left: $(listing "$work/keep")"
else
  fail "--keep failed: $(cat "$work/keep.txt")"
fi
((failures > before)) || echo "ok   --keep"

# A failing step: status 1, the step named, its program's own message last, no picture and
# nothing else left. Each row: what | options | input made by a command | the message's text.
printf 'program BROKEN;\r\nbegin\r\n  line(1,2);\r\nend.\r\n' >"$work/BROKEN.PAS"
printf 'hello\n' >"$work/hello.dxf"
head -c 1000 "$top/examples/HOUSE.DXF" >"$work/CUT.DXF"
while IFS='|' read -r what options input message; do
  dir=$work/failing/${what// /_}
  mkdir -p "$dir"
  cp "$work/$input" "$dir/"
  status=0
  # shellcheck disable=SC2086
  (cd "$dir" && "$preview" $options "$input" picture.png >report.txt 2>errors.txt) || status=$?
  last=$(tail -n 1 "$dir/errors.txt")
  if ((status != 1)); then
    fail "$what: status $status, not 1"
  elif [[ $last != *"$message"* ]]; then
    fail "$what: the last line is \"$last\", not the step's own message ($message)"
  elif [[ $(listing "$dir") != "$(printf '%s\n' "$input" errors.txt report.txt | sort | xargs)" ]]; then
    fail "$what: left $(listing "$dir")"
  else
    echo "ok   $what: $last"
  fi
done <<'EOF'
not a drawing||hello.dxf|quilmar-prep: 
an option quilmar-prep refuses|--prep=--frobnicate|hello.dxf|Try 'quilmar-prep --help'
a drawing cut off, converted as it is|--no-prep|CUT.DXF|Input past end of file
a program that does not compile||BROKEN.PAS|Fatal: Compilation aborted
EOF

# 40,000 drawing statements, each a pixel of its own (a line from a point to itself) in a
# block 400 wide and 100 high: every one must be in the picture, the program unchanged.
before=$failures
columns=400
rows=100
mkdir -p "$work/big"
awk -v columns=$columns -v rows=$rows 'BEGIN {
  ORS = "\r\n"
  print "  0"; print "SECTION"; print "  2"; print "ENTITIES"
  for (k = 0; k < columns * rows; k++) {
    x = k % columns
    # The middle of row j after the converter takes floor(0.843 * y).
    y = (int(k / columns) + 0.5) / 0.843
    print "  0"; print "LINE"; print "  8"; print "0"
    printf " 10\r\n%d\r\n 20\r\n%.4f\r\n 11\r\n%d\r\n 21\r\n%.4f\r\n", x, y, x, y
  }
  print "  0"; print "ENDSEC"; print "  0"; print "EOF"
}' >"$work/big/BIG.DXF"
(cd "$work/big" && printf 'BIG\r' | "$quilmar" >stdout.txt)
statements=$(grep -ac '^  line(' "$work/big/BIG.PAS" || true)
((statements == columns * rows)) || fail "BIG.PAS holds $statements statements"
program_sum=$(cksum <"$work/big/BIG.PAS")
if "$preview" "$work/big/BIG.PAS" "$work/big/BIG.PNG" >"$work/big/report.txt" 2>&1; then
  grep -q "split into 10 procedures in the compiled copy" "$work/big/report.txt" ||
    fail "the report does not tell of the split: $(cat "$work/big/report.txt")"
  lit=$(convert "$work/big/BIG.PNG" -colorspace gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
  ((lit == columns * rows)) || fail "BIG.PNG has $lit lit pixels, not $((columns * rows))"
  [[ $(cksum <"$work/big/BIG.PAS") == "$program_sum" ]] || fail "the preview changed BIG.PAS"
else
  fail "the preview of 40,000 statements failed: $(cat "$work/big/report.txt")"
fi
((failures > before)) || echo "ok   40,000 statements: every pixel drawn, BIG.PAS unchanged"
finish
