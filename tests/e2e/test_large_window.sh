#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window larger than the screen (twice the size at QT_SCALE_FACTOR=2, on the screen E2E_SCREEN
# names; the Windows window at the dpi E2E_DPI names): it comes up with its frame's top left corner
# on the screen's free area, centred along any side where it fits; kept smaller than its controls,
# it scrolls them. The Qt window keeps its size; the Windows window keeps within the free area, as
# a laptop's taskbar would hide its bottom otherwise.
source "$(dirname "$0")/session.sh"
for tool in import compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool (imagemagick) is not installed"; exit 77; }
done

export QT_SCALE_FACTOR=2
start_editor

read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{ print $1, $2, $3, $4 }')

# Along one side: centred where the window fits (a pixel of rounding either way), else at the start
# of the free area. $1 place, $2 size, $3 start of the free area, $4 its length.
placed_along() {
  if (($2 <= $4)); then
    local d=$((2 * ($1 - $3) + $2 - $4)) slack=$((2 + 2 * FRAME_SLACK))
    ((d >= -slack && d <= slack))
  else
    (($1 == $3))
  fi
}

well_placed() {
  read -r ox oy ow oh < <(outer_geometry)
  placed_along "$ox" "$ow" "$area_x" "$area_w" && placed_along "$oy" "$oh" "$area_y" "$area_h"
}

# The centring settles once the window manager has framed the window.
if ! wait_for 30 well_placed; then
  read -r ox oy ow oh < <(outer_geometry)
  fail "outer ${ow}x${oh} at ${ox},${oy} on the free area ${area_w}x${area_h} at ${area_x},${area_y}"
fi
# The window's outer size at its scale (729 x 586 at 96 dpi) needs more than the free area.
scale=200
[ "$PLATFORM" = windows ] && scale=$((100 * ${E2E_DPI:-96} / 96))
((729 * scale / 100 > area_w || 586 * scale / 100 > area_h)) || fail "the window fits the screen at ${scale} %: no test of a larger one"
read -r ox oy ow oh < <(outer_geometry)
if [ "$PLATFORM" = windows ]; then
  ((ox >= area_x && oy >= area_y && ox + ow <= area_x + area_w && oy + oh <= area_y + area_h)) \
    || fail "outer ${ow}x${oh} at ${ox},${oy} reaches out of the free area ${area_w}x${area_h} at ${area_x},${area_y}"
else
  ((ow > area_w || oh > area_h)) || fail "the window (${ow}x${oh}) fits the screen: no test of a larger one"
fi

# Kept within the free area, the window is smaller than its controls: the wheel over the empty part
# of the page scrolls them.
read -r inner_w inner_h < <(xwininfo -id "$main_window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { print w, $2 }')
xdotool windowsize --sync "$main_window" $((area_w - (ow - inner_w))) $((area_h - (oh - inner_h)))
sleep 0.5
shot() { import -window root "$scratch/$1.png"; }
shot before
xdotool mousemove --window "$main_window" 700 600
for ((i = 0; i < 10; ++i)); do xdotool click 5; done
sleep 0.5
shot after
changed="$(compare -metric AE "$scratch/before.png" "$scratch/after.png" null: 2>&1 || true)"
[ "${changed%% *}" != "0" ] || fail "the wheel did not scroll the window's controls"
# E2E_SHOTS names a folder to keep the two screenshots in, for a person to look at.
if [ -n "${E2E_SHOTS:-}" ]; then cp "$scratch/before.png" "$scratch/after.png" "$E2E_SHOTS/"; fi
echo PASS
