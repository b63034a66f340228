#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Key releases in the turn edit and the mnemonics of the window:
# - a Tab (or Shift+Tab) that moves the focus into the turn edit is released there and takes over the
#   number the up button left in it, with its year;
# - Alt+S right after a refused entry saves at once, on the key going down: the refused turn 0 with
#   the year of the last accepted turn, before the releases of S and Alt run the edit's handler.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 100 -550
start_editor
load_by_typing "$game"

saved_as() {  # $1 the turn's bytes, $2 the year's: true once the file holds both
  [ "$(bytes_at "$game" 822 2)" = "$1" ] && [ "$(bytes_at "$game" 826 2)" = "$2" ]
}

save_with_mouse() {  # $1 $2 as saved_as; no key reaches the turn edit
  click_at 168 20
  wait_for 50 saved_as "$1" "$2" || fail "saved turn $(bytes_at "$game" 822 2), year $(bytes_at "$game" 826 2); expected $1, $2"
}

up_button() { click_at 401 13; }

up_button                 # 101 shown, no key event
click_at 366 50           # the date field
key shift+Tab             # back into the turn edit
save_with_mouse "65 00" "ee fd"  # 101, -530

up_button                 # 102
click_at 30 122           # the civilization list, the page's last control
key Tab
save_with_mouse "66 00" "02 fe"  # 102, -510

# 54 is accepted (-1650), 540 refused; Enter closes the box.
click_at 366 19
key ctrl+a
for digit in 5 4 0; do key "$digit"; done
wait_for_other_window "$main_window" >/dev/null
key Return
wait_for_main_focus
key alt+s
wait_for 50 saved_as "00 00" "8e f9" \
  || fail "Alt+S saved turn $(bytes_at "$game" 822 2), year $(bytes_at "$game" 826 2); expected turn 0, year -1650"
echo PASS
