#!/usr/bin/env bash
# quilmar-prep, then the real quilmar, over every drawing of examples/ and of the corpus: each
# drawing is prepared as it is and with --fit, the converter ends with THE END, and every
# generated program compiles with Free Pascal against the recording Graph unit, runs, and logs
# one Graph call per drawing statement, in order. Then --no-explode over the drawings the
# converter reads faithfully today gives the very statements the converter makes of the
# drawing itself.
#
#   end_to_end.sh QUILMAR_PREP QUILMAR SOURCE_DIR CORPUS_DIR
# CORPUS_DIR may be empty or missing: examples/ is checked, and the script exits with 77
# (skipped), or fails under QUILMAR_REQUIRE_CORPUS=1 (as in CI).
set -euo pipefail
export LC_ALL=C  # drawing texts hold bytes of code page 437
prep=${1:?usage: $0 QUILMAR_PREP QUILMAR SOURCE_DIR CORPUS_DIR}
quilmar=${2:?}
[[ $prep == /* ]] || prep=$PWD/$prep
[[ $quilmar == /* ]] || quilmar=$PWD/$quilmar
top=$(cd "${3:?}" && pwd)
corpus=${4-}
[[ -n $corpus && -d $corpus ]] && corpus=$(cd "$corpus" && pwd)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for tool in fpc timeout awk cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-test-packages)"; exit 1; }
done

work=$(mktemp -d)
trap '[[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT
units=$work/units
mkdir -p "$units"
for unit in "$top/pascal/recording/graph.pas" "$top/pascal/recording/crt.pas"; do
  fpc -Mtp -Facthreads -Fu"$top/pascal" -FU"$units" "$unit" >"$units/fpc.log" 2>&1 ||
    { cat "$units/fpc.log"; echo "FAIL: unit $unit does not compile"; exit 1; }
done

# convert DIR NAME: the converter in DIR on NAME.DXF; true when its last line is THE END.
convert() {
  (cd "$1" && printf '%s\r' "$2" | timeout 120 "$quilmar" >stdout.txt 2>&1) || return 1
  [[ $(tr -d '\r' <"$1/stdout.txt" | awk 'NF { last = $0 } END { print last }') == "THE END" ]]
}

# statements PROGRAM: the drawing statements of a generated program, one per line.
statements() { tr -d '\r' <"$1" | grep -a '^  [A-Za-z]' || true; }

# check_program DIR NAME: compiles NAME.PAS, runs it, and compares the procedures logged with
# the statements' procedures (InitGraph and SetAspectRatio before, CloseGraph after).
check_program() {
  local dir=$1 name=$2
  if ! fpc -Mtp -Facthreads -Fu"$units" -FU"$dir" -FE"$dir" "$dir/$name.PAS" >"$dir/fpc.log" 2>&1; then
    grep -E 'Error|Fatal' "$dir/fpc.log" | head -n 3 || true
    return 1
  fi
  (cd "$dir" && printf '\r\n' | timeout 60 "./$name" >run.txt 2>&1) || { echo "did not run to its end"; return 1; }
  { echo InitGraph; echo SetAspectRatio
    statements "$dir/$name.PAS" | sed 's/^  //; s/(.*//'
    echo CloseGraph; } >"$dir/expected.calls"
  awk '{ print $1 }' "$dir/GRAPH.LOG" >"$dir/logged.calls"
  cmp -s "$dir/expected.calls" "$dir/logged.calls" || { echo "the log differs from the statements"; return 1; }
}

# unfaithful DRAWING: prints why the converter does not read the drawing as it stands (LF line
# ends, or a value line after ENTITIES that reads like one of the six kinds); nothing when it
# does.
unfaithful() {
  LC_ALL=C awk '
    /[^\r]$/ && !/^$/ { lf = 1 }
    { sub(/\r$/, "") }
    seen && (NR - start) % 2 == 1 { code = $0; gsub(/[ \t]/, "", code) }
    seen && (NR - start) % 2 == 0 && code != "0" && $0 ~ /^(LINE|CIRCLE|ARC|TEXT|SOLID|POINT)$/ { kind = 1 }
    !seen && $0 == "ENTITIES" { seen = 1; start = NR }
    END { if (lf) print "LF line ends (the converter reads one long line)";
          else if (kind) print "a value line reads like a kind (the converter starts a reader there)" }' "$1"
}

drawings=("$top"/examples/*.DXF)
if [[ -n $corpus && -d $corpus ]]; then
  for drawing in "$corpus"/*.dxf; do drawings+=("$drawing"); done
else
  echo "--   no corpus at $corpus: only examples/ is checked"
fi

index=0 programs=0 compared=0
most_compilable=16375  # line statements; other kinds weigh by their arguments
for drawing in "${drawings[@]}"; do
  index=$((index + 1))
  name=$(printf 'P%02d' "$index")
  label=${drawing##*/}
  before=$failures
  for mode in plain fit; do
    dir=$work/$mode/$name
    mkdir -p "$dir"
    options=()
    [[ $mode == fit ]] && options+=(--fit)
    if ! (cd "$dir" && "$prep" "${options[@]}" "$drawing" "$name.DXF" 2>prep.txt); then
      fail "$label ($mode): quilmar-prep failed: $(head -c 300 "$dir/prep.txt")"
      continue
    fi
    if ! convert "$dir" "$name"; then
      fail "$label ($mode): the converter did not end with THE END: $(tr -d '\r' <"$dir/stdout.txt" | tail -n 2)"
      continue
    fi
    count=$(statements "$dir/$name.PAS" | wc -l)
    if grep -q "Free Pascal compiles programs of up to about" "$dir/prep.txt"; then
      # Free Pascal's limit, not the converter's: the report says so, and --fit stays below it.
      [[ $mode == plain ]] || fail "$label: --fit made a program too big for Free Pascal"
      echo "--   $label: $count statements without --fit: too many for Free Pascal, as the report says"
      continue
    fi
    ((count <= most_compilable)) ||
      fail "$label ($mode): $count statements, and the report does not say that Free Pascal cannot compile them"
    if why=$(check_program "$dir" "$name"); then
      programs=$((programs + 1))
    else
      fail "$label ($mode): $why"
    fi
  done
  ((failures == before)) && echo "ok   $label: $(statements "$work/fit/$name/$name.PAS" | wc -l) statements"

  # --no-explode against the converter's own reading of the drawing.
  dir=$work/same/$name
  mkdir -p "$dir/drawing" "$dir/prepared"
  cp "$drawing" "$dir/drawing/$name.DXF"
  if ! convert "$dir/drawing" "$name"; then
    echo "--   $label: not compared with --no-explode: the converter does not end normally on it"
    continue
  fi
  why=$(unfaithful "$drawing")
  if [[ -n $why ]]; then
    echo "--   $label: not compared with --no-explode: $why"
    continue
  fi
  (cd "$dir/prepared" && "$prep" -q --no-explode "$drawing" "$name.DXF") && convert "$dir/prepared" "$name" ||
    { fail "$label: --no-explode output does not convert"; continue; }
  if cmp -s <(statements "$dir/drawing/$name.PAS") <(statements "$dir/prepared/$name.PAS"); then
    compared=$((compared + 1))
  else
    diff <(statements "$dir/drawing/$name.PAS") <(statements "$dir/prepared/$name.PAS") | head -n 6 || true
    fail "$label: --no-explode gives other statements than the drawing itself"
  fi
done
# More than Free Pascal compiles, each on a pixel of its own (the screen box's corners and 25,200
# POINTs apart): --fit leaves out the least visible, and the program compiles.
dir=$work/budget
mkdir -p "$dir"
awk 'BEGIN { print "0\nSECTION\n2\nENTITIES"
  printf "0\nPOINT\n8\n0\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n639\n20\n236\n"
  for (i = 0; i < 25200; i++)
    printf "0\nPOINT\n8\n0\n10\n%.1f\n20\n%.1f\n", 2 * (i % 300) + 0.5, 2.5 * int(i / 300) + 0.5
  print "0\nENDSEC\n0\nEOF" }' >"$dir/points.dxf"
if (cd "$dir" && "$prep" --fit points.dxf BUDGET.DXF 2>prep.txt) && convert "$dir" BUDGET; then
  grep -q "the least visible on the screen" "$dir/prep.txt" ||
    fail "25,202 points with --fit: the report does not say what was left out"
  why=$(check_program "$dir" BUDGET) || fail "25,202 points with --fit: $why"
else
  fail "25,202 points with --fit: not prepared and converted: $(head -c 300 "$dir/prep.txt")"
fi

# A name a short name cannot hold: the converter opens it by what the report says to type
# (P02 is PLAN.DXF prepared under a short name).
dir=$work/alias
mkdir -p "$dir"
if (cd "$dir" && "$prep" "$top/examples/PLAN.DXF" floor-plan-v2.dxf 2>prep.txt); then
  typed=$(sed -n 's/.*; typing \(.*\) opens it$/\1/p' "$dir/prep.txt")
  if [[ -z $typed ]]; then
    fail "floor-plan-v2.dxf: the report does not say what to type: $(cat "$dir/prep.txt")"
  elif ! convert "$dir" "$typed" || ! cmp -s <(statements "$dir/$typed.PAS") <(statements "$work/plain/P02/P02.PAS"); then
    fail "floor-plan-v2.dxf: typing $typed does not convert it: $(tr -d '\r' <"$dir/stdout.txt" | tail -n 2)"
  fi
else
  fail "floor-plan-v2.dxf: not prepared: $(head -c 300 "$dir/prep.txt")"
fi

((compared > 0)) || fail "no drawing was compared with --no-explode"
if [[ -z $corpus || ! -d $corpus ]] && ((failures == 0)); then
  echo "$programs programs compiled and checked; $compared drawings give the same statements with --no-explode"
  if [[ ${QUILMAR_REQUIRE_CORPUS:-} == 1 ]]; then
    echo "FAIL: no corpus at '$corpus', and QUILMAR_REQUIRE_CORPUS=1"
    exit 1
  fi
  echo "SKIPPED: no corpus (set QUILMAR_CORPUS_DIR when configuring to check its drawings)"
  exit 77
fi
echo "$programs programs compiled and checked; $compared drawings give the same statements with --no-explode"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
