#!/usr/bin/env bash
# Screenshots of the window under a virtual X server, one set per theme:
#   desktop/tools/screenshots.sh [OUTDIR] [PATH_TO_TAVREL]
# writes OUTDIR/THEME-{home,about,capability,computed,figures,switched}.png for THEME dark and
# light: the home page, the About window, a capability page before and after Compute, its
# figures further down, and the figures after switching to the other theme.
# Also THEME-{first-frame,search-highlight,a260-form}.png, dark-search.png (hits of a search),
# dark-ask.png (an answered question) and
# dark-ask-miss.png (a question no capability reads).
# (OUTDIR defaults to ./screenshots, the program to build/desktop/tavrel.)
set -euo pipefail
out=$(realpath -m "${1:-screenshots}")
bin=$(realpath "${2:-build/desktop/tavrel}")
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (package xvfb)" >&2; exit 1; }
mkdir -p "$out"
for theme in dark light; do
  steps="shot=6:$out/$theme-home.png;about=7;shot=12:$out/$theme-about.png;noabout=13"
  steps+=";page=14:cmb_michaelis_menten_nonlinear_fit;shot=20:$out/$theme-capability.png"
  steps+=";click=21:Compute;ready=24;shot=30:$out/$theme-computed.png"
  steps+=";scroll=31:700;shot=36:$out/$theme-figures.png;theme=37;ready=39;shot=44:$out/$theme-switched.png;quit=45"
  TAVREL_TEST_HOOK="$steps" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" --theme "$theme"
done
# Per theme: the first frame drawn, a search with its second hit highlighted, and the A260
# form with its optional path length.
for theme in dark light; do
  steps="shot=0:$out/$theme-first-frame.png;key=4:ctrl+k;type=6:melting temperature;ready=7;key=9:down"
  steps+=";shot=14:$out/$theme-search-highlight.png;page=15:cmb_nucleic_acid_a260;shot=20:$out/$theme-a260-form.png"
  steps+=";quit=21"
  TAVREL_TEST_HOOK="$steps" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" --theme "$theme"
done
steps="key=4:ctrl+k;type=6:membrane potential;ready=7;shot=10:$out/dark-search.png;quit=11"
TAVREL_TEST_HOOK="$steps" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" --theme dark
question="Basic melting temperature: seq = AGCGGATAACAATTTCACACAGGA"
TAVREL_TEST_HOOK="ready=4;shot=10:$out/dark-ask.png;quit=11" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" \
  --theme dark --ask "$question"
TAVREL_TEST_HOOK="shot=6:$out/dark-ask-miss.png;quit=7" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" \
  --theme dark --ask "What is the price of bread?"
ls -1 "$out"/*.png
