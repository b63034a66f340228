#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The remembered-folder file where the settings folder holds something odd, as a user meets it. A
# savedir.ini that cannot be read as a text file (a folder, a FIFO, a device, a link to itself) makes
# "Load Savegame" say so in its error box before any dialog, and stays as it was; once removed, the next load shows the dialog and remembers the folder. A file where the folder
# of savedir.ini should be lets the dialog show, and the load then stops where it cannot make the
# folder. On Linux a user with no configuration or home folder at all (HOME unset or relative,
# XDG_CONFIG_HOME relative, no entry in the user database) gets a window whose loads say that the
# folder cannot be remembered and go on; and the toolkit's own settings never go below the working
# folder.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3500
cp "$game" "$scratch/fresh"
ini="$(remembered_folder_file)"
settings="$(dirname "$ini")"
BOX_TITLE=quorvane-editor

title_of_focused() {
  xdotool getwindowname "$(xdotool getwindowfocus)"
}

# Waits for the editor's box to take the focus (from the window or from a dialog), then closes it.
close_box() {
  wait_for 50 sh -c "[ \"\$(xdotool getwindowname \"\$(xdotool getwindowfocus)\")\" = $BOX_TITLE ]" \
    || fail "$1: no box opened, '$(title_of_focused)' has the focus"
  sleep 0.3
  key Return
  wait_for_main_focus
}

# "Load Savegame" when no dialog may open: the box answers at once.
load_refused_before_the_dialog() {
  key alt+l
  wait_for_other_window "$main_window" >/dev/null
  [ "$(title_of_focused)" = "$BOX_TITLE" ] || fail "$1: '$(title_of_focused)' opened instead of the error box"
  close_box "$1"
}

start_editor
mkdir -p "$settings"
# Under Wine the prefix's folders are Linux ones: the same four kinds can stand there.
for kind in folder fifo device loop; do
  rm -rf "$ini"
  case "$kind" in
    folder) mkdir "$ini" ;;
    fifo) mkfifo "$ini" ;;
    device) ln -s /dev/null "$ini" ;;
    loop) ln -s "$(basename "$ini")" "$ini" ;;
  esac
  load_refused_before_the_dialog "a savedir.ini that is a $kind"
  case "$kind" in
    folder) [ -d "$ini" ] ;;
    fifo) [ -p "$ini" ] ;;
    *) [ -L "$ini" ] ;;
  esac || fail "the savedir.ini that is a $kind was changed"
done
rm -rf "$ini"
load_by_typing "$game"
wait_for 50 test -f "$ini" || fail "no savedir.ini once the unreadable one was removed"
[ "$(cat "$ini")" = "$(remembered_folder_line "$games")" ] || fail "savedir.ini holds '$(cat "$ini")'"

# A file in the place of savedir.ini's folder: the dialog, then the box of the folder not made.
second="$games/second.SAV"
cp "$scratch/fresh" "$second"
rm -rf "$settings"
printf 'in the way\n' >"$settings"
key alt+l
wait_for_other_window "$main_window" >/dev/null
[ "$(title_of_focused)" != "$BOX_TITLE" ] || fail "a file in the settings folder's place: a box came before the dialog"
type_text "$(dialog_path "$second")"
key Return
close_box "the settings folder that is a file"
[ "$(cat "$settings")" = "in the way" ] || fail "the file in the settings folder's place was changed"
# The load stopped there: the savegame loaded before is still the one a save writes.
key alt+s
wait_for_save "$game"
cmp -s "$scratch/fresh" "$second" || fail "the savegame whose load stopped was written"
rm -f "$settings"
stop_editor
if [ "$PLATFORM" = windows ]; then
  echo PASS
  exit 0
fi

# No folder for the user's settings at all: HOME unset or relative, a relative XDG_CONFIG_HOME and
# no entry in the user database. Nothing may be written below the working folder, nor at the root.
[ -n "${E2E_NO_ACCOUNT:-}" ] || fail "E2E_NO_ACCOUNT names no library that hides the user's account"
mkdir -p "$scratch/work"
cd "$scratch/work"
root_settings_before="$(ls -la /.config 2>/dev/null || true)"
for home in - relhome; do
  cp "$scratch/fresh" "$game"
  EDITOR_HOME="$home" CONFIG_HOME=relcfg EDITOR_PRELOAD="$E2E_NO_ACCOUNT" start_editor
  key alt+l
  wait_for_other_window "$main_window" >/dev/null
  type_text "$(dialog_path "$game")"
  key Return
  close_box "a load with no settings folder (HOME $home)"
  key alt+s
  wait_for_save "$game"
  stop_editor
  [ -z "$(ls -A "$scratch/work")" ] || fail "written below the working folder (HOME $home): $(find "$scratch/work" -mindepth 1)"
done
[ "$(ls -la /.config 2>/dev/null || true)" = "$root_settings_before" ] || fail "settings were written in /.config"

# A relative XDG_CONFIG_HOME is ignored for ~/.config by the toolkit's settings too.
CONFIG_HOME=relcfg start_editor
load_by_typing "$game"
wait_for 50 test -f "$scratch/home/.config/QtProject.conf" \
  || fail "the toolkit kept no settings in ~/.config: $(find "$scratch" -name QtProject.conf)"
stop_editor
[ -z "$(ls -A "$scratch/work")" ] || fail "written below the working folder: $(find "$scratch/work" -mindepth 1)"
echo PASS
