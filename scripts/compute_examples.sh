#!/usr/bin/env bash
# Sends every capability's worked example through the compute tool, one request per line, and
# fails unless every reply is SOLVED with the example's recorded outputs (to the last digit of
# their 12-significant-digit texts).
#
#   bash scripts/compute_examples.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/tools/compute_request"
examples="$build/model/data/model_examples.json"
[[ -x "$tool" && -f "$examples" ]] || { echo "build the project first: $tool, $examples" >&2; exit 2; }

python3 - "$tool" "$examples" <<'PY'
import json, subprocess, sys
tool, examples_path = sys.argv[1], sys.argv[2]
examples = json.load(open(examples_path))
requests = "".join(json.dumps({"key": e["key"], "inputs": e["inputs"]}) + "\n" for e in examples)
out = subprocess.run([tool], input=requests, capture_output=True, text=True, check=True).stdout.splitlines()
if len(out) != len(examples):
    sys.exit(f"{len(out)} replies for {len(examples)} requests")
failed = 0
for e, line in zip(examples, out):
    reply = json.loads(line)
    problems = []
    if reply["outcome"] != "SOLVED":
        problems.append(f'{reply["outcome"]}: {reply["message"]}')
    else:
        got = {row[0]: row[1] for row in reply["values"]}
        for name, want in (e.get("expect") or {}).items():
            if name not in got:
                problems.append(f"no output {name}")
            elif isinstance(want, float) and isinstance(got[name], (int, float)):
                if float(got[name]) != want:
                    problems.append(f"{name} = {got[name]!r}, example {want!r}")
            elif got[name] != want:
                problems.append(f"{name} = {got[name]!r}, example {want!r}")
    if problems:
        failed += 1
        print(e["key"] + ": " + "; ".join(problems))
print(f"{len(examples) - failed} of {len(examples)} worked examples SOLVED through the compute tool")
sys.exit(1 if failed else 0)
PY
