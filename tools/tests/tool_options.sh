#!/usr/bin/env bash
# Each developer tool answers "--help" (and "-h") with its usage on standard output and exit code
# 0, doing nothing else; an unknown option gets the usage on standard error and exit code 2.
#   tools/tests/tool_options.sh TOOL...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in "$@"; do
  tool=$(realpath "$tool")
  name=$(basename "$tool")
  for args in "--help" "-h" "--frozen-clock --help" "x --help" "--bogus --help"; do
    dir="$work/run"; rm -rf "$dir"; mkdir -p "$dir"
    # shellcheck disable=SC2086
    (cd "$dir" && "$tool" $args </dev/null >"$work/out" 2>"$work/err"); code=$?
    [[ $code -eq 0 ]] || fail "$name $args: exit $code, not 0"
    [[ "$(head -c 7 "$work/out")" == "usage: " ]] || fail "$name $args: no usage on standard output"
    [[ $(wc -l <"$work/out") -eq 1 ]] || fail "$name $args: more than the usage line on standard output"
    [[ ! -s "$work/err" ]] || fail "$name $args: wrote to standard error"
    [[ -z "$(ls -A "$dir")" ]] || fail "$name $args: left files behind: $(ls -A "$dir")"
  done
  for args in "--bogus" "-x" "--help=1" "x --bogus"; do
    dir="$work/run"; rm -rf "$dir"; mkdir -p "$dir"
    # shellcheck disable=SC2086
    (cd "$dir" && "$tool" $args </dev/null >"$work/out" 2>"$work/err"); code=$?
    [[ $code -eq 2 ]] || fail "$name $args: exit $code, not 2"
    [[ ! -s "$work/out" ]] || fail "$name $args: wrote to standard output"
    [[ "$(head -c 7 "$work/err")" == "usage: " ]] || fail "$name $args: no usage on standard error"
    [[ -z "$(ls -A "$dir")" ]] || fail "$name $args: left files behind: $(ls -A "$dir")"
  done
done
[[ $failures -eq 0 ]] && echo "tool options: $# tools answer --help and refuse an unknown option"
exit $((failures > 0))
