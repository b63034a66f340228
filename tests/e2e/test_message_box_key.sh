#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A refused turn closed with Enter or Esc: the key that closed the box is no key released in the turn
# edit, nor is a key typed on that was still down when the box opened, so the refused entry stands
# (turn 0, the year of the last accepted turn).
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3600
start_editor
load_by_typing "$game"

refuse() {  # $1 the digits typed into the whole selected turn text, $2 the key that closes the box
  click_at 366 19
  key ctrl+a
  for ((i = 0; i < ${#1}; ++i)); do key "${1:i:1}"; done
  wait_for_other_window "$main_window" >/dev/null
  key "$2"
  wait_for_main_focus
}

save() {  # with the mouse: no key reaches the turn edit
  click_at 168 20
  wait_for_save "$game"
}

refuse 540 Return
save
expect_bytes "$game" 822 "00 00"
expect_bytes "$game" 826 "8e f9"  # -1650, the year of turn 54

year_is() { [ "$(bytes_at "$game" 826 2)" = "$1" ]; }

# The file stays the one the editor wrote (a file changed behind its back is not saved over), so the
# second save shows in the year it writes.
refuse 5001 Escape
click_at 168 20
wait_for 50 year_is "da 07" || fail "the second save did not write the year 2010"  # of turn 500
expect_bytes "$game" 822 "00 00"

# Typed on overlapping: the 0 goes down before the 4 of 540 comes up, and up while the box opens.
click_at 366 19
key ctrl+a
key 5
xdotool keydown 4 keydown 0 keyup 4 keyup 0
wait_for_other_window "$main_window" >/dev/null
key Return
wait_for_main_focus
click_at 168 20
wait_for 50 year_is "5a f1" || fail "the year of turn 5 was not kept: $(bytes_at "$game" 826 2)"  # -3750
expect_bytes "$game" 822 "00 00"
echo PASS
