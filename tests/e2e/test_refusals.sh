#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the load refuses, as a user meets it: a protected savegame (bit 7 of byte 777) with its
# message box, a typed name of a missing file with the error box. Either box closes with Enter, the
# window takes input again, and no file is written.
source "$(dirname "$0")/session.sh"

game="$games/protected.SAV"
"$FIXTURE_BIN" "$game" 10 -3500
printf '\x80' | dd of="$game" bs=1 seek=777 conv=notrunc status=none
cp "$game" "$scratch/before"
start_editor

# Loads by typing a path; the box that answers instead of the window is closed with Enter.
refused_load() {
  key alt+l
  wait_for_other_window "$main_window" >/dev/null
  type_text "$(dialog_path "$1")"
  key Return
  local box
  box="$(wait_for_other_window "$main_window")"
  box_title="$(xdotool getwindowname "$box")"
  key Return
  wait_for_main_focus
}

refused_load "$game"
[ "$box_title" = "quorvane-editor" ] || fail "the protected file's box is titled '$box_title'"
refused_load "$games/missing.SAV"
[ "$box_title" = "quorvane-editor" ] || fail "the missing file's box is titled '$box_title'"

# Nothing was loaded: the save writes nothing.
key alt+s
sleep 1
cmp -s "$scratch/before" "$game" || fail "the protected file was written"
[ ! -e "$games/missing.SAV" ] || fail "the missing file was made"
echo PASS
