# Sourced by the shell tests: `fail` counts a check that failed, `need_tool` stops where a test
# tool is missing, `end_checks` ends with the count. The test runs in a scratch folder that goes
# when it ends.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
need_tool() {
  command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (tools/install-test-packages)"; exit 1; }
}
# end_checks [TEXT]: TEXT (or "all checks passed") when every check passed.
end_checks() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "${1:-all checks passed}"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
