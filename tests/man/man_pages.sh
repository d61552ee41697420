#!/usr/bin/env bash
# Every manual page in man/ renders without a warning and has the usual sections, the
# converter's page names every key and every report that the README lists, and the preview's
# page every option its --help lists: a key, a report or an option added on one side but not the
# page fails here.
#   man_pages.sh SOURCE_DIR
set -euo pipefail
top=$(cd "${1:?usage: $0 SOURCE_DIR}" && pwd)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
command -v groff >/dev/null || { echo "FAIL: groff is missing (Debian: groff-base)"; exit 1; }

pages=("$top"/man/*.1)
[[ -e ${pages[0]} ]] || { echo "FAIL: no manual page in $top/man"; exit 1; }

# The page as plain text, every paragraph on one line (a line this long is never broken or
# hyphenated), blanks squeezed.
plain_text() {
  groff -man -Tascii -rLL=10000n -P-c -P-b -P-u -P-o "$1" 2>/dev/null | tr -s ' \n' '  '
}

for page in "${pages[@]}"; do
  name=$(basename "$page")
  if ! warnings=$(groff -man -ww -z "$page" 2>&1); then
    fail "$name does not render: $warnings"
  elif [[ -n $warnings ]]; then
    fail "$name renders with warnings: $warnings"
  fi
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qE "^\.SH \"?$section\"?$" "$page" || fail "$name has no $section section"
  done
done

# readme_list SECTION KIND: the backquoted names of the README's section SECTION, in the first
# column of its table rows (KIND table) or at the head of its list items (KIND list).
readme_list() {
  awk -v section="$1" -v kind="$2" '
    /^## / { inside = ($0 == "## " section); next }
    !inside { next }
    kind == "table" && /^\| *`/ { cell = $0; sub(/^\| */, "", cell); sub(/ *\|.*/, "", cell) }
    kind == "list" && match($0, /^- `[^`]+`/) { cell = substr($0, 3, RLENGTH - 2) }
    cell != "" {
      while (match(cell, /`[^`]+`/)) {
        print substr(cell, RSTART + 1, RLENGTH - 2)
        cell = substr(cell, RSTART + RLENGTH)
      }
      cell = ""
    }' "$top/README.md"
}

page_text=$(plain_text "$top/man/quilmar.1")
for list in "The screen on Linux:table:key" "When something goes wrong:list:report"; do
  IFS=: read -r section kind what <<<"$list"
  names=$(readme_list "$section" "$kind")
  [[ -n $names ]] || fail "found no ${what}s in the README's section \"$section\""
  while IFS= read -r item; do
    [[ -z $item ]] && continue
    grep -qwF -- "$item" <<<"$page_text" || fail "quilmar.1 does not name the $what \"$item\""
  done <<<"$names"
  echo "checked $(wc -l <<<"$names") ${what}s of the README against quilmar.1"
done

# The options at the head of --help's lines ("  --keep   ..."; "--prep=OPTIONS" as --prep=).
options=$(bash "$top/tools/preview" --help | sed -n 's/^  \(--[a-z-]*=\{0,1\}\).*/\1/p')
[[ -n $options ]] || fail "tools/preview --help lists no options"
page_text=$(plain_text "$top/man/quilmar-preview.1")
while IFS= read -r option; do
  [[ -z $option ]] && continue
  grep -qF -- " $option" <<<" $page_text" || fail "quilmar-preview.1 does not name the option $option"
done <<<"$options"
echo "checked $(wc -l <<<"$options") options of tools/preview --help against quilmar-preview.1"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
