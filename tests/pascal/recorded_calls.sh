#!/usr/bin/env bash
# Every program the converter makes from examples/ and from the corpus (those
# drawings that convert normally) compiles against the recording Graph unit,
# runs to its end with Enter on standard input, and logs exactly the Graph
# calls that its statements show, in order. The expected calls come from
# expected_calls.pl, which reads the program text on its own.
source "$(dirname "$0")/lib.sh"
require_tools fpc perl timeout cmp diff

units=$work/units
compile_units "$units" "$top/pascal/recording/graph.pas" "$top/pascal/recording/crt.pas"
statements=0

# check_program PROGRAM.PAS: true when the log holds the expected calls.
check_program() {
  local program=$1 dir base
  dir=$(dirname "$program")
  base=$(basename "$program" .PAS)
  if ! perl "$here/expected_calls.pl" "$program" >"$dir/expected.log"; then
    fail "$program cannot be read as a generated program"
    return 1
  fi
  if ! compile_program "$units" "$program"; then
    fail "$program does not compile"
    return 1
  fi
  rm -f "$dir/GRAPH.LOG"
  if ! (cd "$dir" && printf '\r\n' | timeout 20 "./$base" >run.txt 2>&1); then
    fail "$program did not run to its end: $(head -c 300 "$dir/run.txt")"
    return 1
  fi
  if ! cmp -s "$dir/expected.log" "$dir/GRAPH.LOG"; then
    diff "$dir/expected.log" "$dir/GRAPH.LOG" | head -n 20 || true
    fail "$program: GRAPH.LOG differs from the program's statements (< expected, > logged)"
    return 1
  fi
  statements=$((statements + $(wc -l <"$dir/expected.log") - 3))
}

# The unit itself, on a program written by hand, against a log written by hand.
mkdir -p "$work/fixture"
cp "$here/fixtures/PLAN.PAS" "$work/fixture/"
if check_program "$work/fixture/PLAN.PAS"; then
  cmp -s "$here/fixtures/PLAN.LOG" "$work/fixture/GRAPH.LOG" ||
    fail "the recording unit's log of fixtures/PLAN.PAS differs from fixtures/PLAN.LOG"
fi

# Texts with apostrophes, control bytes, blanks and high bytes arrive as the
# drawing holds them.
if dir=$(convert_drawing "$here/fixtures/TEXTS.DXF" TEXTS); then
  if check_program "$dir/TEXTS.PAS"; then
    perl "$here/text_bytes.pl" dxf "$dir/TEXTS.DXF" >"$dir/drawn.hex"
    perl "$here/text_bytes.pl" log "$dir/GRAPH.LOG" >"$dir/logged.hex"
    if [[ ! -s $dir/drawn.hex ]] || ! cmp -s "$dir/drawn.hex" "$dir/logged.hex"; then
      diff "$dir/drawn.hex" "$dir/logged.hex" | head -n 20 || true
      fail "the texts logged differ from the drawing's bytes (< drawing, > logged)"
    else
      echo "ok   TEXTS: $(wc -l <"$dir/drawn.hex") texts logged as the drawing holds them"
    fi
  fi
else
  fail "fixtures/TEXTS.DXF does not convert normally: $(tr -d '\r' <"$dir/stdout.txt" | tail -n 3)"
fi

examples=("$top"/examples/*.DXF)
[[ -e ${examples[0]} ]] || fail "no drawings in examples/"
index=0
corpus_drawings=()
[[ -n $corpus ]] && corpus_drawings=("$corpus"/*.dxf)
for drawing in "${examples[@]}" "${corpus_drawings[@]}"; do
  [[ -e $drawing ]] || continue
  index=$((index + 1))
  name=$(printf 'D%02d' "$index")
  if dir=$(convert_drawing "$drawing" "$name"); then
    before=$statements
    check_program "$dir/$name.PAS" && echo "ok   $name $((statements - before)) statement(s): ${drawing#"$top"/}"
  else
    echo "--   $name does not convert normally: ${drawing#"$top"/}"
  fi
done
((statements > 0)) || fail "no drawing statement was checked"
echo "$statements drawing statements checked"
[[ -n $corpus ]] || finish_without_corpus
finish
