"""Instructions per compute request of every worked example, counted by callgrind.

Runs the compute_request tool under valgrind twice per example (a few and many copies of the
same request, collecting only inside compute_request_text) and prints the difference per
request: the steady cost of one request, without start-up and first-call work. Unlike a timed
benchmark the count does not depend on how busy the machine is.

    python3 model/core/bench/callgrind_examples.py BUILD_DIR [KEY_SUBSTRING ...]
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

FEW, MANY = 10, 60


def collected(tool, request, copies):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "cg.out")
        text = (request + "\n") * copies
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
             "--toggle-collect=engine::compute_request_text*", tool],
            input=text, capture_output=True, text=True, check=True)
        m = re.search(r"Collected : (\d+)", run.stderr)
        return int(m.group(1))


def per_request(tool, request):
    return (collected(tool, request, MANY) - collected(tool, request, FEW)) / (MANY - FEW)


def main():
    build = sys.argv[1]
    wanted = sys.argv[2:]
    tool = os.path.join(build, "tools", "compute_request")
    with open(os.path.join(build, "model", "data", "model_examples.json")) as f:
        examples = json.load(f)
    requests = [(e["key"], json.dumps({"key": e["key"], "inputs": e["inputs"]})) for e in examples
                if not wanted or any(w in e["key"] for w in wanted)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        counts = list(pool.map(lambda kr: per_request(tool, kr[1]), requests))
    for (key, _), n in sorted(zip(requests, counts), key=lambda x: x[1]):
        print(f"{n:10.0f}  {key}")


if __name__ == "__main__":
    main()
