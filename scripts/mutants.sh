#!/usr/bin/env bash
# Mutation spot-check: applies each one-line wrong change of scripts/mutants.txt to a scratch copy
# of the tree, builds the test binaries that cover it, runs them, and prints which test killed it.
# A mutant that every test passes "survived": some behaviour that matters is not tested.
#
#   bash scripts/mutants.sh [NAME...]      (default: every mutant in the list)
#
# Environment: OV_MUTANTS_DIR (scratch place, default /tmp/ov-mutants-$USER), OV_MUTANTS_JOBS
# (build parallelism, default 6). Not part of CI: a full run takes several minutes.
# Exit status: 0 when every mutant ran and was killed, 1 otherwise.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
list="$repo/scripts/mutants.txt"
work=${OV_MUTANTS_DIR:-/tmp/ov-mutants-${USER:-$(id -un)}}
jobs=${OV_MUTANTS_JOBS:-6}
tree="$work/tree"
build="$tree/build"
logs="$work/logs"

# --- The list: blocks of "name", "file", "find", "replace", "tests" lines, separated by blank lines.
names=() files=() finds=() replaces=() tests=()
add_block() {
  [[ -z "${b_name:-}" ]] && return
  for field in b_file b_find b_replace b_tests; do
    [[ -n "${!field:-}" ]] || { echo "mutants.txt: mutant $b_name has no ${field#b_}" >&2; exit 2; }
  done
  names+=("$b_name") files+=("$b_file") finds+=("$b_find") replaces+=("$b_replace") tests+=("$b_tests")
  b_name="" b_file="" b_find="" b_replace="" b_tests=""
}
b_name="" b_file="" b_find="" b_replace="" b_tests=""
while IFS= read -r line || [[ -n "$line" ]]; do
  case "$line" in
    "#"* ) ;;
    "" ) add_block ;;
    "name "* ) add_block; b_name=${line#name } ;;
    "file "* ) b_file=${line#file } ;;
    "find "* ) b_find=${line#find } ;;
    "replace "* ) b_replace=${line#replace } ;;
    "tests "* ) b_tests=${line#tests } ;;
    * ) echo "mutants.txt: cannot read line: $line" >&2; exit 2 ;;
  esac
done <"$list"
add_block

selected=()
if (($# == 0)); then
  selected=("${!names[@]}")
else
  for want in "$@"; do
    found=0
    for i in "${!names[@]}"; do [[ "${names[$i]}" == "$want" ]] && selected+=("$i") && found=1; done
    ((found)) || { echo "no mutant named $want" >&2; exit 2; }
  done
fi

# --- The scratch copy: the tracked and untracked files of the working tree, build dir kept.
mkdir -p "$tree" "$logs"
find "$tree" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
git -C "$repo" ls-files -z --cached --others --exclude-standard |
  (cd "$repo" && tar --null -T - -cf - 2>/dev/null) | tar -xmf - -C "$tree"  # fresh times: ninja sees every change

# Paths under the scratch root hash as relative ones, so ccache reuses other builds of the tree.
export CCACHE_BASEDIR="$tree"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
echo "configuring and building the unchanged tree in $build ..."
cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCHMARKS=OFF \
  "${launcher[@]}" >"$logs/configure.log" 2>&1 || { echo "configure failed: $logs/configure.log" >&2; exit 2; }

all_targets=$(printf '%s\n' "${tests[@]}" | tr ' ' '\n' | sort -u | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$jobs" --target $all_targets >"$logs/build-base.log" 2>&1 ||
  { echo "the unchanged tree does not build: $logs/build-base.log" >&2; exit 2; }

binary_of() { find "$build" -maxdepth 3 -type f -executable -name "$1" | head -n 1; }

# The unchanged tree must pass the binaries it uses, or a "kill" would mean nothing.
for t in $all_targets; do
  bin=$(binary_of "$t")
  [[ -n "$bin" ]] || { echo "no binary for $t" >&2; exit 2; }
  (cd "$build" && "$bin" --gtest_brief=1 >"$logs/base-$t.log" 2>&1) ||
    { echo "$t fails on the unchanged tree: $logs/base-$t.log" >&2; exit 2; }
done

# --- One mutant at a time.
apply() {  # file find replace -> replaces the one occurrence, or fails
  python3 - "$@" <<'PY'
import sys
path, find, replace = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
n = text.count(find)
if n != 1:
    sys.exit(f"the text to find occurs {n} times")
open(path, "w", encoding="utf-8").write(text.replace(find, replace))
PY
}

results=()
bad=0
for i in "${selected[@]}"; do
  name=${names[$i]} file=${files[$i]}
  printf '%-28s ' "$name"
  cp "$repo/$file" "$tree/$file"
  if ! err=$(apply "$tree/$file" "${finds[$i]}" "${replaces[$i]}" 2>&1); then
    results+=("$name|NOT APPLIED|$err"); bad=1; echo "not applied: $err"
    continue
  fi
  verdict="survived" killer="-"
  # shellcheck disable=SC2086
  if ! cmake --build "$build" --parallel "$jobs" --target ${tests[$i]} >"$logs/build-$name.log" 2>&1; then
    verdict="BUILD FAILED" killer="$logs/build-$name.log"
  else
    for t in ${tests[$i]}; do
      bin=$(binary_of "$t")
      log="$logs/run-$name-$t.log"
      if ! (cd "$build" && "$bin" --gtest_brief=1 --gtest_fail_fast=1 >"$log" 2>&1); then
        verdict="killed"
        killer=$(grep -m1 -o '^\[  FAILED  \] [A-Za-z0-9_/.]*' "$log" | sed 's/^\[  FAILED  \] //' || true)
        killer="$t ${killer:-(crashed: $log)}"
        break
      fi
    done
  fi
  [[ "$verdict" == killed ]] || bad=1
  results+=("$name|$verdict|$killer")
  echo "$verdict"
  cp "$repo/$file" "$tree/$file"  # a fresh time stamp: the next build compiles it again
done

echo
printf '| %-26s | %-12s | %s\n' "mutant" "verdict" "killed by"
printf '|%s|%s|%s\n' "----------------------------" "--------------" "----------------------------------------"
for r in "${results[@]}"; do
  IFS='|' read -r n v k <<<"$r"
  printf '| %-26s | %-12s | %s\n' "$n" "$v" "$k"
done
exit "$bad"
