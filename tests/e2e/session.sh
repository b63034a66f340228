# Shared part of every end-to-end test: a private X server with a window manager, the editor started
# on it with a scratch home, and the few keyboard and mouse actions a user takes. Sourced by each
# test script with the editor's and the fixture maker's paths as $1 and $2. Everything it starts is
# stopped again when the script ends, whether the test passed or failed. Given the Windows programs
# (.exe), the same test runs the Windows editor under Wine (session-wine.sh).
set -euo pipefail

EDITOR_BIN="$1"
tools=(Xvfb openbox xdotool xprop xwininfo xdpyinfo)
[[ "$EDITOR_BIN" == *.exe ]] && tools=(xdotool xprop xwininfo xdpyinfo)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"
    exit 77  # ctest shows the test as skipped
  fi
done
FIXTURE_BIN="$2"
# What differs between the platforms the tests run on; session-wine.sh sets Windows'.
PLATFORM=linux
PROGRAM_SUFFIX=""
TITLE="Quorvane Savegame Editor Beta v0.32"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e.XXXXXX")"
games="$scratch/games"
mkdir -p "$games" "$scratch/home" "$scratch/config"
xvfb_pid=""
wm_pid=""
editor_pid=""

# What a platform started beyond these, stopped first (session-wine.sh sets it).
stop_platform() { :; }

stop() {
  local pid
  stop_platform
  for pid in "$editor_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "$editor_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 tenths of a second (times PATIENCE, for a slower platform) for the command after
# it to succeed.
PATIENCE=1
FRAME_SLACK=0
wait_for() {
  local tenths=$(($1 * PATIENCE))
  shift
  for ((i = 0; i < tenths; ++i)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_x() {
  # -displayfd: the server takes a display number nobody uses and tells us which one.
  # A slow, fixed key repeat, so that a key held for a second repeats a known few times.
  # E2E_SCREEN picks another screen size (width x height); E2E_TASKBAR keeps that many pixels at
  # the bottom of the screen free of windows, as a taskbar does.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024}x24" -nolisten tcp -ardelay 400 -arinterval 200 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  wait_for 100 test -s "$scratch/display" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  export DISPLAY=":$(head -n1 "$scratch/display")"
  local config=()
  if [ -n "${E2E_TASKBAR:-}" ]; then
    # The system's configuration with its bottom margin, which openbox takes out of the work area.
    sed "/<margins>/,/<\/margins>/ s|<bottom>[0-9]*</bottom>|<bottom>$E2E_TASKBAR</bottom>|" \
      /etc/xdg/openbox/rc.xml >"$scratch/openbox.xml"
    config=(--config-file "$scratch/openbox.xml")
  fi
  HOME="$scratch/home" openbox --sm-disable "${config[@]}" >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || fail "openbox did not start: $(cat "$scratch/openbox.log")"
}

# Starts the editor with no arguments (or the given ones) and waits until its window has the focus.
# CONFIG_HOME, when set, is the editor's XDG_CONFIG_HOME instead of the scratch folder's config/;
# EDITOR_HOME, when set, its HOME instead of the scratch folder's home/ ("-": none);
# EDITOR_PRELOAD, when set, is preloaded into it.
start_editor() {
  local home=(HOME="${EDITOR_HOME-$scratch/home}")
  [ "${EDITOR_HOME-}" = - ] && home=(-u HOME)
  env -u QT_QPA_PLATFORM -u XDG_DATA_HOME "${home[@]}" XDG_CONFIG_HOME="${CONFIG_HOME-$scratch/config}" \
    ${EDITOR_PRELOAD:+LD_PRELOAD="$EDITOR_PRELOAD"} \
    "$EDITOR_BIN" "$@" >"$scratch/editor.log" 2>&1 &
  editor_pid=$!
  wait_for 100 xdotool search --onlyvisible --name "^$TITLE\$" || fail "the editor window did not show: $(tail -n5 "$scratch/editor.log")"
  main_window="$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n1)"
  xdotool windowactivate --sync "$main_window"
  wait_for 50 focused_is "$main_window" || fail "the editor window did not take the focus"
  sleep 0.3
}

# Ends the editor and waits for it; its wait status is in $editor_status.
stop_editor() {
  kill "-${1:-TERM}" "$editor_pid"
  editor_status=0
  wait "$editor_pid" || editor_status=$?
  editor_pid=""
}

focused_is() {
  [ "$(xdotool getwindowfocus)" = "$1" ]
}

# The id of the window that has the focus, once it is another window than $1.
wait_for_other_window() {
  local before="$1"
  wait_for 50 sh -c "[ \"\$(xdotool getwindowfocus)\" != \"$before\" ]" || fail "no window opened over the editor"
  sleep 0.3
  xdotool getwindowfocus
}

wait_for_main_focus() {
  wait_for 50 focused_is "$main_window" || fail "the focus did not come back to the editor window"
  sleep 0.3
}

key() {
  xdotool key --clearmodifiers --delay 60 "$@"
  sleep 0.2
}

type_text() {
  xdotool type --delay 40 -- "$1"
  sleep 0.2
}

# A path as the editor's open dialog takes it.
dialog_path() {
  printf '%s' "$1"
}

# The remembered-folder file, and the one line it holds for a folder.
remembered_folder_file() {
  printf '%s' "$scratch/config/quorvane-editor/savedir.ini"
}
remembered_folder_line() {
  printf '%s/' "$1"
}

# Where the editor keeps the versions its saves replaced (the editor's HOME is the scratch home).
history_folder() {
  printf '%s' "$scratch/home/.local/share/quorvane-editor/history"
}

# Presses "&Load Savegame" with its mnemonic, types the path into the dialog's name field, presses Enter.
load_by_typing() {
  key alt+l
  local dialog
  dialog="$(wait_for_other_window "$main_window")"
  type_text "$(dialog_path "$1")"
  key Return
  wait_for_main_focus
}

# Clicks the point x, y of the editor window's client area (0, 0 is its top left corner).
click_at() {
  xdotool mousemove --window "$main_window" "$1" "$2" click 1
  sleep 0.3
}

# Prints x, y, width and height of the editor window with its frame and title bar.
outer_geometry() {
  local info extents left right top bottom x y w h
  # xwininfo, not xdotool: xdotool adds the frame's offsets to a framed window's place once more.
  info="$(xwininfo -id "$main_window")"
  x="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
  y="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
  w="$(awk '/^ *Width:/ { print $2 }' <<<"$info")"
  h="$(awk '/^ *Height:/ { print $2 }' <<<"$info")"
  extents="$(xprop -id "$main_window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  read -r left right top bottom <<<"$extents"
  echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# The bytes of file $1 from offset $2, $3 of them, as hex pairs separated by blanks.
bytes_at() {
  od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

expect_bytes() {
  local file="$1" offset="$2" want="$3" got
  got="$(bytes_at "$file" "$offset" $(( ($(echo "$want" | wc -w)) )))"
  [ "$got" = "$want" ] || fail "bytes at $offset of $(basename "$file"): got '$got', expected '$want'"
}

# Waits until a save has marked file $1 (bit 6 of byte 777).
wait_for_save() {
  wait_for 50 sh -c "[ \$(( 0x\$(od -An -tx1 -j 777 -N 1 '$1' | tr -d ' \n') & 0x40 )) -ne 0 ]" \
    || fail "$(basename "$1") was not saved"
}

if [[ "$EDITOR_BIN" == *.exe ]]; then
  source "$(dirname "${BASH_SOURCE[0]}")/session-wine.sh"
else
  start_x
fi
