#!/usr/bin/env bash
# Reports how much processor time the open, untouched window takes under a virtual X server:
#   desktop/tools/idle_cpu.sh [SECONDS] [PATH_TO_TAVREL]
# Prints the share of one core used over SECONDS (default 5) after a 2-second settling time.
set -euo pipefail
seconds=${1:-5}
bin=$(realpath "${2:-build/desktop/tavrel}")
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (package xvfb)" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  "$1" & pid=$!
  sleep 2
  ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
  hz=$(getconf CLK_TCK)
  a=$(ticks); sleep "$2"; b=$(ticks)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v d=$((b - a)) -v hz="$hz" -v s="$2" "BEGIN { printf \"idle window: %.2f%% of one core over %s s (%d ticks)\\n\", 100 * d / hz / s, s, d }"
' _ "$bin" "$seconds"
