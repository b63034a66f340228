#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The open dialog as a user drives it: a typed path and Enter. The file loaded is the one named, quotes
# and all; afterwards nothing of the dialog is left to swallow the keys and clicks that follow. One
# Enter takes a typed full path or bare name, every time.
source "$(dirname "$0")/session.sh"

quoted="$games/Rome \"final\".sav"
# Windows names take no quotes: there the name has blanks (xdotool types no letter outside ASCII
# into Wine).
[[ "$EDITOR_BIN" == *.exe ]] && quoted="$games/Rome final.sav"
decoy="$games/final"
other="$games/auto.SAV"
"$FIXTURE_BIN" "$quoted" 20 -3000
"$FIXTURE_BIN" "$decoy" 30 -2500
"$FIXTURE_BIN" "$other" 40 -2000
decoy_before="$(bytes_at "$decoy" 0 4096)"

start_editor
load_by_typing "$quoted"
# Alt+S at once: the first save after the load must save the file that was named.
key alt+s
wait_for_save "$quoted"
expect_bytes "$quoted" 822 "14 00"
[ "$(bytes_at "$decoy" 0 4096)" = "$decoy_before" ] || fail "a file the user did not name was written"

# The first click on "Load Savegame" opens the dialog again.
click_at 56 20
dialog="$(wait_for_other_window "$main_window")"
type_text "$(dialog_path "$other")"
key Return
wait_for_main_focus
# The focus is back on "Load Savegame": Tab takes it to "Save Savegame", Space presses that.
key Tab
key space
wait_for_save "$other"
expect_bytes "$other" 822 "28 00"

# Full paths and bare names of files in the folder the dialog shows, and last a full path below it,
# each typed at once and taken by one Enter: the save marks the file named.
mkdir -p "$games/older"
names=(full:one.SAV bare:two.SAV full:three.SAV bare:four.SAV full:five.SAV bare:six.SAV full:older/seven.SAV)
for entry in "${names[@]}"; do
  name="${entry#*:}"
  "$FIXTURE_BIN" "$games/$name" 50 -1750
  key alt+l
  wait_for_other_window "$main_window" >/dev/null
  if [ "${entry%%:*}" = full ]; then type_text "$(dialog_path "$games/$name")"; else type_text "$name"; fi
  key Return
  wait_for 50 focused_is "$main_window" || fail "one Enter did not take the typed $entry"
  sleep 0.3
  key alt+s
  wait_for_save "$games/$name"
done
echo PASS
