#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A digit held down in the turn edit: the platform reports one release, when the key goes up. Held
# for 1.3 s at the server's repeat (first after 0.4 s, then every 0.2 s) it types five or six fives,
# so that one release refuses the entry and the loaded year stays. Were every repeat a release, 5 and
# 55 would be accepted on the way, and 55's year saved.
# The repeats are real ones: xdotool holds the key down (XTest) and the X server repeats it at the
# rate Xvfb was started with (-ardelay, -arinterval), for Qt and for Wine alike. Wine's X11 driver,
# which asks for X's detectable autorepeat, makes each repeat a WM_KEYDOWN with its previous-state
# bit set and its WM_CHAR, as Windows sends a held key. The refusal shows that they came: the press
# alone would type one 5, a turn the edit accepts.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3500
start_editor
load_by_typing "$game"

click_at 366 19
key ctrl+a
xdotool keydown 5
sleep 1.3
xdotool keyup 5
wait_for_other_window "$main_window" >/dev/null
key Return
wait_for_main_focus
click_at 168 20
wait_for_save "$game"
expect_bytes "$game" 822 "00 00"
expect_bytes "$game" 826 "54 f2"  # -3500, turn 10's: no turn of the held key was accepted
echo PASS
