#!/usr/bin/env bash
# Measures launch to first painted frame under a virtual X server with software OpenGL:
#   desktop/tools/first_frame.sh [RUNS] [PATH_TO_TAVREL]
# Each run notes the wall clock in the shell that then becomes the program (exec: no shell or
# process start of its own is counted), and the program stamps the wall clock once its first
# frame is handed to the window; prints every run and the median in milliseconds.
set -euo pipefail
runs=${1:-7}
bin=$(realpath "${2:-build/desktop/tavrel}")
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (package xvfb)" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  export LIBGL_ALWAYS_SOFTWARE=1
  for i in $(seq "$2"); do
    lines=$( (echo "start ${EPOCHREALTIME/[.,]/}"; TAVREL_TEST_HOOK="stamp=0;quit=0" exec "$1") | grep -E "^(start|stamp 0) ")
    start=$(sed -n "s/^start //p" <<<"$lines")
    stamp=$(sed -n "s/^stamp 0 //p" <<<"$lines")
    echo $(( (stamp / 1000 - start) / 1000 ))
  done
' _ "$bin" "$runs" | sort -n | awk '{ v[NR] = $1; printf "run: %d ms\n", $1 } END { printf "launch to first painted frame, median of %d: %d ms\n", NR, v[int((NR + 1) / 2)] }'
