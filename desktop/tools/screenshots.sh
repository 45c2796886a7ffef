#!/usr/bin/env bash
# Screenshots of the window under a virtual X server, one set per theme:
#   desktop/tools/screenshots.sh [OUTDIR] [PATH_TO_TAVREL]
# writes OUTDIR/{dark,dark-about,dark-capability,light,light-about,light-capability}.png
# (OUTDIR defaults to ./screenshots, the program to build/desktop/tavrel).
set -euo pipefail
out=$(realpath -m "${1:-screenshots}")
bin=$(realpath "${2:-build/desktop/tavrel}")
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (package xvfb)" >&2; exit 1; }
mkdir -p "$out"
for theme in dark light; do
  steps="shot=6:$out/$theme.png;about=7;shot=12:$out/$theme-about.png"
  steps+=";open=13:cmb_tm_basic;shot=22:$out/$theme-capability.png;quit=23"
  TAVREL_TEST_HOOK="$steps" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" --theme "$theme"
done
ls -1 "$out"/*.png
