#!/usr/bin/env bash
# A program made from a typed name that is no Pascal identifier as it stands
# (a folder in front, a blank, a leading digit, a reserved word) is named so
# that it compiles, and it does compile against pascal/graph.pas.
source "$(dirname "$0")/lib.sh"
require_tools fpc timeout

units=$work/units
compile_units "$units" "$top/pascal/graph.pas" "$top/pascal/crt.pas"
drawing=$top/examples/PLAN.DXF
[[ -f $drawing ]] || fail "no examples/PLAN.DXF"

# Each case: where the drawing lies (relative to the run folder), what is
# typed, the program line expected.
cases=(
  'SUB/PLAN|SUB\PLAN|program PLAN;'
  'A B|A B|program A_B;'
  '3D|3D|program _3D;'
  '../9 X-1|..\9 x-1|program _9_x_1;'
  'END|end|program end_;'
)
index=0
for case in "${cases[@]}"; do
  IFS='|' read -r path typed expected <<<"$case"
  index=$((index + 1))
  folder=$work/names/$index/run
  mkdir -p "$folder" "$(dirname "$folder/$path")"
  # The run lists the drawings of its own folder first and stops when there are none.
  cp "$drawing" "$folder/LISTED.DXF"
  cp "$drawing" "$folder/$path.DXF"
  if ! (cd "$folder" && printf '%s\r' "$typed" | timeout 60 "$quilmar" >stdout.txt 2>&1) ||
    [[ $(tr -d '\r' <"$folder/stdout.txt" | awk 'NF { last = $0 } END { print last }') != "THE END" ]]; then
    fail "typed '$typed': the conversion did not end normally"
    continue
  fi
  program=$folder/$path.PAS
  if [[ ! -f $program ]]; then
    fail "typed '$typed': no program at $path.PAS"
    continue
  fi
  first=$(head -n 1 "$program" | tr -d '\r')
  [[ $first == "$expected" ]] || fail "typed '$typed': first line '$first', expected '$expected'"
  if compile_program "$units" "$program"; then
    echo "ok   typed '$typed': $first compiles"
  else
    fail "typed '$typed': $path.PAS does not compile"
  fi
done
finish
