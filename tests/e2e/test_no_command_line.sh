#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor reads no command line: the toolkit's own options change nothing either. With -reverse
# taken, the whole layout would be mirrored and the buttons would not be where the user clicks.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3600
start_editor -reverse -style windows
click_at 56 20  # "Load Savegame"
wait_for_other_window "$main_window" >/dev/null
type_text "$(dialog_path "$game")"
key Return
wait_for_main_focus
click_at 168 20  # "Save Savegame"
wait_for_save "$game"
expect_bytes "$game" 822 "0a 00"
echo PASS
