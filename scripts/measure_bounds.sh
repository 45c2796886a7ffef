#!/usr/bin/env bash
# Prints the time and peak memory of the inputs that must stay bounded: a compute request with two
# lists of a million numbers (about 8 MB of JSON), a typed list text of a million entries, and the
# runtime repetition "ab" * 33219281. Each runs in its own process (the compute tool, the runtime
# probe); a one-line request shows what the process costs by itself. Not part of the test suite.
#
#   bash scripts/measure_bounds.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
compute="$build/tools/compute_request"
probe="$build/tools/runtime_probe"
[[ -x "$compute" && -x "$probe" ]] || { echo "build the project first: $compute, $probe" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
numbers = ",".join(str(0.5 + i) for i in range(1000000))
with open(work + "/vectors.json", "w") as f:
    f.write('{"key": "cmb_michaelis_menten_nonlinear_fit", "inputs": {"S": [' + numbers + '], "v": [' + numbers + ']}, "target": null}\n')
with open(work + "/list_text.json", "w") as f:
    f.write(json.dumps({"key": "cmb_michaelis_menten_nonlinear_fit",
                        "inputs": {"S": ", ".join(str(i + 1) for i in range(1000000)), "v": "1, 2, 3"},
                        "target": None}) + "\n")
with open(work + "/small.json", "w") as f:
    f.write(json.dumps({"key": "cmb_michaelis_menten_nonlinear_fit",
                        "inputs": {"S": "1, 2, 5, 10, 20, 50", "v": "16, 29.5, 49, 68, 79, 92"},
                        "target": None}) + "\n")
with open(work + "/repeat.json", "w") as f:
    f.write(json.dumps({"operands": {"a": {"str": "ab"}, "b": {"int": "33219281"}},
                        "call": {"kind": "binop", "op": "*", "args": ["a", "b"]}}) + "\n")
with open(work + "/probe_small.json", "w") as f:
    f.write(json.dumps({"operands": {"a": {"str": "ab"}, "b": {"int": "3"}},
                        "call": {"kind": "binop", "op": "*", "args": ["a", "b"]}}) + "\n")
PY

# One line: the case, the input's size, wall seconds, peak resident memory, the reply's start.
measure() {
  local name=$1 tool=$2 input=$3
  /usr/bin/time -f "%e %M" -o "$work/time" "$tool" <"$input" >"$work/out"
  read -r seconds kbytes <"$work/time"
  printf '%-34s input %8.1f MB   %6.3f s   peak %7.1f MB   %s\n' "$name" \
    "$(echo "$(stat -c %s "$input") / 1048576" | bc -l)" "$seconds" "$(echo "$kbytes / 1024" | bc -l)" \
    "$(head -c 100 "$work/out")"
}

measure "one small request (the process)" "$compute" "$work/small.json"
measure "two lists of 10^6 numbers" "$compute" "$work/vectors.json"
measure "a list text of 10^6 entries" "$compute" "$work/list_text.json"
measure "\"ab\" * 3 (the probe process)" "$probe" "$work/probe_small.json"
measure "\"ab\" * 33219281" "$probe" "$work/repeat.json"
