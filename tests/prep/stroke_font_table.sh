#!/usr/bin/env bash
# The committed stroke font table is what tools/make-stroke-font makes from the installed
# Hershey fonts (Debian's hershey-fonts-data); skipped where the package is not installed.
#   stroke_font_table.sh SOURCE_ROOT
set -euo pipefail
root=$1
fonts=/usr/share/hershey-fonts
if [[ ! -f $fonts/futural.jhf || ! -f $fonts/greek.jhf ]]; then
  echo "skipped: hershey-fonts-data is not installed ($fonts)"
  exit 77
fi
if ! diff -u "$root/src/prep/stroke_font_data.cpp" <(/usr/bin/python3 "$root/tools/make-stroke-font"); then
  echo "FAIL: src/prep/stroke_font_data.cpp is not what tools/make-stroke-font makes; run" \
       "tools/make-stroke-font > src/prep/stroke_font_data.cpp" >&2
  exit 1
fi
echo "ok: the stroke font table is what the script makes"
