#!/usr/bin/env bash
# Measures launch to first painted frame under a virtual X server with software OpenGL:
#   desktop/tools/first_frame.sh [RUNS] [PATH_TO_TAVREL [OTHER_TAVREL...]]
# Each run notes the wall clock in the shell that then becomes the program (exec: no shell or
# process start of its own is counted), and the program stamps the wall clock once its first
# frame is handed to the window; prints every run and the median in milliseconds. Given several
# programs, runs them in turn in one server session, so that all see the same machine load, and
# prints the median of each.
set -euo pipefail
runs=${1:-7}
bins=()
for bin in "${@:2}"; do bins+=("$(realpath "$bin")"); done
[[ ${#bins[@]} -gt 0 ]] || bins=("$(realpath build/desktop/tavrel)")
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (package xvfb)" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  export LIBGL_ALWAYS_SOFTWARE=1
  runs=$1; shift
  for i in $(seq "$runs"); do
    for bin in "$@"; do
      lines=$( (echo "start ${EPOCHREALTIME/[.,]/}"; TAVREL_TEST_HOOK="stamp=0;quit=0" exec "$bin") | grep -E "^(start|stamp 0) ")
      start=$(sed -n "s/^start //p" <<<"$lines")
      stamp=$(sed -n "s/^stamp 0 //p" <<<"$lines")
      echo "$bin $(( (stamp / 1000 - start) / 1000 ))"
    done
  done
' _ "$runs" "${bins[@]}" | sort -k1,1 -k2,2n -s | awk '
  { n[$1] += 1; v[$1, n[$1]] = $2; if (!($1 in n0)) { n0[$1] = 1; order[++k] = $1 }; printf "run: %d ms  %s\n", $2, $1 }
  END {
    for (i = 1; i <= k; i++) { b = order[i]; printf "launch to first painted frame, median of %d: %d ms  %s\n", n[b], v[b, int((n[b] + 1) / 2)], b }
  }'
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
