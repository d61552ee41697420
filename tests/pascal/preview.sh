#!/usr/bin/env bash
# tools/preview draws a converted drawing in a real window on a virtual
# display and saves it: the picture has the window's size, shows the drawing,
# and a SOLID is filled inside its outline and nowhere else.
source "$(dirname "$0")/lib.sh"
require_tools fpc Xvfb xwd xwininfo xdotool convert identify

# pixel PNG X Y: the colour at X,Y as #RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR == 2 { for (i = 1; i <= NF; i++) if ($i ~ /^#/) { print $i; exit } }'
}
# Colour 0 of the 16-colour palette, the cleared screen.
ground='#000000'
# share PNG COLOUR: how many pixels have COLOUR.
share() {
  convert "$1" -depth 8 -format %c histogram:info:- | awk -v colour="$2" '{ for (i = 1; i <= NF; i++) if ($i == colour) { sub(":", "", $1); print $1 + 0; exit } }'
}

# preview_of DXF NAME: converts and previews; sets picture to the PNG.
preview_of() {
  local dir size
  picture=
  dir=$(convert_drawing "$1" "$2") || {
    fail "$1 does not convert normally"
    return 1
  }
  if ! "$top/tools/preview" "$dir/$2.PAS" "$dir/$2.png" >"$dir/preview.txt" 2>&1; then
    fail "tools/preview failed on $2.PAS: $(cat "$dir/preview.txt")"
    return 1
  fi
  size=$(identify -format '%w x %h' "$dir/$2.png")
  if [[ $size != "640 x 480" ]]; then
    fail "$2.png is $size, not 640 x 480"
    return 1
  fi
  picture=$dir/$2.png
}

# The examples: the window shows something, and every fill stays inside its
# outline: the seed is filled, and the fill covers far less than the screen.
for drawing in "$top"/examples/*.DXF; do
  [[ -e $drawing ]] || continue
  name=$(basename "$drawing" .DXF)
  before=$failures
  preview_of "$drawing" "$name" || continue
  [[ $(identify -format %k "$picture") -gt 1 ]] || fail "$name.png is all one colour"
  while read -r x y; do
    seed=$(pixel "$picture" "$x" "$y")
    [[ $seed != "$ground" ]] || fail "$name: the fill seed $x,$y is not filled"
    (($(share "$picture" "$seed") < 640 * 480 / 4)) || fail "$name: the fill from $x,$y floods the screen"
  done < <(tr -d '\r' <"$(dirname "$picture")/$name.PAS" | sed -n 's/^  FloodFill( *\(-\{0,1\}[0-9]*\), *\(-\{0,1\}[0-9]*\),15 );$/\1 \2/p')
  ((failures > before)) || echo "ok   $name.png"
done

# A SOLID of known corners (200,115) (300,115) (200,31) on the screen, with
# other entities beside it: a point inside is filled, a point just outside the
# hypotenuse, but inside the fourth corner's square, is not.
before=$failures
if preview_of "$here/fixtures/SOLID.DXF" SOLID; then
  grep -q $'^  FloodFill( 233, 87,15 );\r$' "$(dirname "$picture")/SOLID.PAS" ||
    fail "SOLID.PAS does not seed its fill at 233,87"
  inside=$(pixel "$picture" 215 105)
  outside=$(pixel "$picture" 290 40)
  [[ $inside != "$ground" ]] || fail "SOLID: the interior pixel 215,105 is not filled"
  [[ $outside == "$ground" ]] || fail "SOLID: the pixel 290,40 outside the solid is filled ($outside)"
  ((failures > before)) || echo "ok   SOLID.png: inside $inside, outside $outside"
fi
finish
