#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window comes up centred on the whole screen by its outer size, frame and title bar included.
source "$(dirname "$0")/session.sh"

start_editor
read -r outer_x outer_y outer_w outer_h < <(outer_geometry)
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
# Twice the centre, so that odd sizes compare exactly; a pixel of rounding either way is fine, and
# FRAME_SLACK more where the window centres a frame of its own that the window manager replaces.
slack=$((2 + 2 * FRAME_SLACK))
dx=$((2 * outer_x + outer_w - screen_w)); dy=$((2 * outer_y + outer_h - screen_h))
if ((dx < -slack || dx > slack || dy < -slack || dy > slack)); then
  fail "outer ${outer_w}x${outer_h} at ${outer_x},${outer_y} is not centred on ${screen_w}x${screen_h}"
fi
echo PASS
