#!/usr/bin/env bash
# A refused turn closed with Enter or Esc: the key that closed the box is no key released in the turn
# edit, so the refused entry stands (turn 0, the year of the last accepted turn).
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

refuse 5001 Escape
"$FIXTURE_BIN" "$game" 10 -3600  # unmarked again, so that the next save shows
save
expect_bytes "$game" 822 "00 00"
expect_bytes "$game" 826 "da 07"  # 2010, the year of turn 500
echo PASS
