#!/usr/bin/env bash
# Opens the program's window on a virtual X server: checks its title, size, minimum size and
# class from outside, draws the home page and the About window in both themes, and checks
# colours of the screenshots. Exit 77 (skipped) when the virtual X server is not installed.
set -u
bin=${1:?usage: window_under_xvfb.sh PATH_TO_TAVREL}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xprop xwininfo python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<INSIDE
set -u
TAVREL_TEST_HOOK="facts=3;shot=6:$work/dark.png;about=7;shot=12:$work/about.png;click=13:Theme;shot=18:$work/light.png;wait=19:$work/looked;quit=20" \
  "$bin" >"$work/out.txt" 2>"$work/err.txt" &
pid=\$!
# The window holds at frame 19 until it has been looked at from outside.
for _ in \$(seq 1200); do grep -q '^window title=' "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
name="TAVREL Cell and Molecular Biology"
xprop -name "\$name" WM_CLASS WM_NORMAL_HINTS _NET_WM_NAME >"$work/xprop.txt" 2>&1
xwininfo -name "\$name" >"$work/xwininfo.txt" 2>&1
xprop -name "\$name" -len 16 -f _NET_WM_ICON 32c ' = \$0 x \$1\n' _NET_WM_ICON >"$work/icon.txt" 2>&1
touch "$work/looked"
wait \$pid
echo \$? >"$work/rc.txt"
INSIDE
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/inside.sh"

fail=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi
}
echo "--- program output"; cat "$work/out.txt" "$work/err.txt"
echo "--- xprop"; cat "$work/xprop.txt"
check "window closed normally" grep -qx 0 "$work/rc.txt"
check "title" grep -qx 'window title=TAVREL Cell and Molecular Biology' "$work/out.txt"
check "size 1320 x 860" grep -qx 'window size=1320x860' "$work/out.txt"
check "minimum 760 x 520" grep -qx 'window minimum=760x520' "$work/out.txt"
check "X11 driver" grep -qx 'window driver=x11' "$work/out.txt"
check "WM_CLASS" grep -q 'WM_CLASS(STRING) = "tavrel-cell-molecular-biology", "tavrel-cell-molecular-biology"' "$work/xprop.txt"
check "minimum size hint" grep -q 'program specified minimum size: 760 by 520' "$work/xprop.txt"
check "window title property" grep -q '_NET_WM_NAME(UTF8_STRING) = "TAVREL Cell and Molecular Biology"' "$work/xprop.txt"
check "256 x 256 icon" grep -q '= 256 x 256' "$work/icon.txt"
check "outer size seen by X" grep -Eq 'Width: 1320' "$work/xwininfo.txt"
check "inner height seen by X" grep -Eq 'Height: 860' "$work/xwininfo.txt"

# Keyboard: Ctrl+K focuses the search box in the same frame, Escape empties it, Ctrl+Enter and a
# plain Enter (no widget focused) compute on a capability page, Enter in the search box opens its
# highlighted hit (the first one for "q") instead.
keys="key=3:ctrl+k;type=6:zz;state=9;key=10:escape;state=14;open=15:cmb_tm_basic;ready=16;state=20"
keys+=";key=21:ctrl+enter;ready=23;state=26;key=27:enter;ready=29;state=32"
keys+=";key=33:ctrl+k;type=36:q;ready=37;key=38:enter;ready=39;state=41;theme=42;about=42;state=44"
keys+=";size=45:500x400;facts=50;quit=51"
TAVREL_TEST_HOOK="$keys" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" >"$work/keys.txt" 2>&1
echo "--- keyboard run"; cat "$work/keys.txt"
expect_state() {  # expect_state LINE_NUMBER TEXT
  check "keyboard step $1" grep -qx "state $2" <(grep '^state ' "$work/keys.txt" | sed -n "$1p")
}
expect_state 1 "page=home request=0 busy=0 result= search=zz about=0 dark=1"
expect_state 2 "page=home request=0 busy=0 result= search= about=0 dark=1"
expect_state 3 "page=capability:cmb_tm_basic request=2 busy=0 result=SOLVED search= about=0 dark=1"
expect_state 4 "page=capability:cmb_tm_basic request=3 busy=0 result=SOLVED search= about=0 dark=1"
expect_state 5 "page=capability:cmb_tm_basic request=4 busy=0 result=SOLVED search= about=0 dark=1"
expect_state 6 "page=capability:cmb_qpcr_quantify request=6 busy=0 result=SOLVED search=q about=0 dark=1"
expect_state 7 "page=capability:cmb_qpcr_quantify request=6 busy=0 result=SOLVED search=q about=1 dark=0"
check "never smaller than the minimum" grep -qx 'window size=760x520' "$work/keys.txt"

# Copy on an answer row puts every digit on the X clipboard, read back by another X client.
cat >"$work/copy.sh" <<COPY
set -u
TAVREL_TEST_HOOK="open=3:cmb_gc_content;ready=4;click=8:Copy:gc_fraction;wait=14:$work/copied;quit=15" \
  "$bin" >"$work/copy-out.txt" 2>&1 &
pid=\$!
for _ in \$(seq 1200); do
  xclip -o -selection clipboard -t UTF8_STRING >"$work/clipboard.txt" 2>/dev/null && [ -s "$work/clipboard.txt" ] && break
  sleep 0.05
done
touch "$work/copied"
wait \$pid
COPY
if command -v xclip >/dev/null; then
  xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/copy.sh"
  echo "--- clipboard"; cat "$work/clipboard.txt"; echo
  check "Copy puts every digit on the clipboard" test "$(cat "$work/clipboard.txt")" = "0.571428571429"
else
  echo "skipped: the clipboard check needs xclip"
fi

probe() { python3 "$here/../tools/png_probe.py" "$@"; }

# Figures of a computed result, in the theme it was computed in and after a switch: the marked
# point of the first figure (a green dot) is drawn in both.
figs="page=3:cmb_michaelis_menten_nonlinear_fit;click=8:Compute;ready=11;scroll=12:700;shot=18:$work/figs-dark.png"
figs+=";theme=19;ready=21;shot=26:$work/figs-light.png;quit=27"
TAVREL_TEST_HOOK="$figs" xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" >"$work/figs.txt" 2>&1
for theme in dark light; do
  probe "$work/figs-$theme.png" 618,543 >"$work/figs-$theme-probe.txt" 2>&1
  cat "$work/figs-$theme-probe.txt"
  check "figure drawn ($theme)" awk '$1 == "618,543" { ok = $3 > $2 + 40 && $3 > $4 + 20 } END { exit !ok }' \
    "$work/figs-$theme-probe.txt"
done
# A point of the central panel's background below the topic cards, and the About window's middle.
for shot in dark about light; do
  check "$shot screenshot written" test -s "$work/$shot.png"
done
if [[ $fail -eq 0 ]]; then
  probe "$work/dark.png" 1310,850 660,430 >"$work/dark.txt"
  probe "$work/about.png" 1310,850 660,430 >"$work/about.txt"
  probe "$work/light.png" 1310,850 660,430 >"$work/light.txt"
  cat "$work/dark.txt" "$work/about.txt" "$work/light.txt"
  check "dark background" grep -qx '1310,850 18 17 23 255' "$work/dark.txt"
  check "light background" grep -qx '1310,850 245 244 248 255' "$work/light.txt"
  check "About window drawn over the page" bash -c "! cmp -s '$work/dark.png' '$work/about.png'"
  # The About window's fill follows a theme switch (its right margin, beside the text).
  probe "$work/about.png" 862,380 >"$work/about-fill-dark.txt"
  probe "$work/light.png" 862,380 >"$work/about-fill-light.txt"
  cat "$work/about-fill-dark.txt" "$work/about-fill-light.txt"
  check "About fill dark in the dark theme" awk '$1 == "862,380" { ok = $2 < 80 && $3 < 80 && $4 < 80 } END { exit !ok }' "$work/about-fill-dark.txt"
  check "About fill light after the switch" awk '$1 == "862,380" { ok = $2 > 200 && $3 > 200 && $4 > 200 } END { exit !ok }' "$work/about-fill-light.txt"
fi
exit $fail
