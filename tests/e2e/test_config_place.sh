#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The remembered-folder file has one place, whatever the program file is called, wherever it
# stands and whatever XDG_CONFIG_HOME holds: a renamed copy of the editor in another folder
# ("Quorvane Editor (copy)", as Windows names a copy) writes quorvane-editor/savedir.ini, and (on
# Linux) a relative XDG_CONFIG_HOME is ignored for ~/.config, never taken below the working folder.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3600
mkdir -p "$scratch/Another Folder"
copy="$scratch/Another Folder/Quorvane Editor (copy)$PROGRAM_SUFFIX"
cp "$EDITOR_BIN" "$copy"
EDITOR_BIN="$copy"

start_editor
load_by_typing "$game"
ini="$(remembered_folder_file)"
settings="$(dirname "$(dirname "$ini")")"
wait_for 50 test -f "$ini" \
  || fail "the renamed copy kept no savedir.ini at $ini: $(find "$settings" "$scratch/home" -type f 2>/dev/null)"
[ "$(cat "$ini")" = "$(remembered_folder_line "$games")" ] || fail "savedir.ini holds '$(cat "$ini")'"
[ ! -e "$settings/Quorvane Editor (copy)" ] || fail "the renamed copy made a folder of its own name"
[ "$(find "$scratch/Another Folder" -mindepth 1 | wc -l)" = 1 ] || fail "the copy wrote beside itself: $(ls -A "$scratch/Another Folder")"
stop_editor
# XDG_CONFIG_HOME is Linux's; Windows has one place for a user's settings.
if [ "$PLATFORM" = windows ]; then
  echo PASS
  exit 0
fi

mkdir -p "$scratch/work"
cd "$scratch/work"
rm "$ini"
CONFIG_HOME="config" start_editor
load_by_typing "$game"
[ -f "$scratch/home/.config/quorvane-editor/savedir.ini" ] \
  || fail "a relative XDG_CONFIG_HOME was not ignored: $(cd "$scratch" && find work home config -type f)"
[ ! -e "$scratch/work/config/quorvane-editor" ] || fail "savedir.ini went below the working folder"
echo PASS
