# SPDX-License-Identifier: MIT
# The Windows side of session.sh: quorvane-editor.exe under Wine. The suite's X server, window
# manager, Wine prefix and wineserver are started once by scripts/test-windows and named by DISPLAY,
# WINE and WINEPREFIX; each test starts with no remembered folder. Sourced by session.sh, whose
# actions it keeps, with the .exe paths of the editor and the fixture maker.
if [ -z "${DISPLAY:-}" ] || [ -z "${WINE:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "SKIP: run by scripts/test-windows, which starts the display and the Wine prefix"
  exit 77
fi
FIXTURE_EXE="$FIXTURE_BIN"
PLATFORM=windows
PROGRAM_SUFFIX=.exe
PATIENCE=3
# A Windows program centres the frame Windows would draw (729 x 586 at 96 dpi); the X window manager
# draws its own, a few pixels smaller, around the same client area.
FRAME_SLACK=3

# A system of its own, for a test that changes what the suite's shares: E2E_SCREEN (another screen
# size; Wine takes its monitors from the display its wineserver's desktop started on), E2E_DPI (the
# display scaling, LogPixels) or E2E_WINDOWS (the Windows version Wine reports, as winecfg -v sets
# it). It runs in the second prefix scripts/test-windows makes (WINEPREFIX-own), with its own X
# server, window manager and wineserver, and sets what it needs there first: a changed LogPixels
# takes effect for every program started after it, without a new wineserver.
if [ -n "${E2E_SCREEN:-}${E2E_DPI:-}${E2E_WINDOWS:-}" ]; then
  export WINEPREFIX="$WINEPREFIX-own"
  [ -f "$WINEPREFIX/system.reg" ] || fail "no prefix at $WINEPREFIX (scripts/test-windows makes it)"
  wineserver="$(dirname "$(command -v "$WINE")")/wineserver"
  [ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
  stop_platform() { "$wineserver" -k 2>/dev/null || true; }
  start_x
  "$wineserver" -p
  timeout 60 "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${E2E_DPI:-96}" /f \
    >/dev/null 2>&1 || fail "LogPixels could not be set"
  timeout 60 "$WINE" winecfg -v "${E2E_WINDOWS:-win10}" >/dev/null 2>&1 || fail "winecfg -v did not run"
  if [ "${E2E_WINDOWS:-}" = win7 ]; then
    reported="$(timeout 60 "$WINE" cmd /c ver 2>/dev/null | tr -d '\r')"
    [[ "$reported" == *" 6.1."* ]] || fail "Wine reports '$reported', not Windows 7"
    # Both programs start on it; the tool here, the window in the test's session.
    tool="$(dirname "$EDITOR_BIN")/quorvane-save.exe"
    version="$(timeout 60 "$WINE" "$tool" --version 2>&1 | tr -d '\r')"
    [ "$version" = "quorvane-save ${TITLE##* v}" ] || fail "quorvane-save.exe did not start on Windows 7: $version"
  fi
fi
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
localappdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
rm -rf "$appdata/quorvane-editor" "$localappdata/quorvane-editor"

# A Linux path as the Windows program sees it: on drive Z:, with backslashes.
dialog_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# The fixture maker is a Windows program too; the tests run "$FIXTURE_BIN" as a command.
make_fixture_wine() {
  timeout 60 "$WINE" "$FIXTURE_EXE" "$(dialog_path "$1")" "$2" "$3" >/dev/null 2>&1 || fail "the fixture $1 was not made"
}
FIXTURE_BIN=make_fixture_wine

start_editor() {
  (cd "$scratch" && exec timeout 300 "$WINE" "$EDITOR_BIN" "$@") >"$scratch/editor.log" 2>&1 &
  editor_pid=$!
  wait_for 100 xdotool search --onlyvisible --name "^$TITLE\$" || fail "the editor window did not show"
  main_window="$(xdotool search --onlyvisible --name "^$TITLE\$" | head -n1)"
  xdotool windowactivate --sync "$main_window" 2>/dev/null || true
  wait_for 50 focused_is "$main_window" || fail "the editor window did not take the focus"
  sleep 0.3
}

# The remembered-folder file, and the one line it holds for a folder.
remembered_folder_file() {
  printf '%s' "$appdata/quorvane-editor/savedir.ini"
}
remembered_folder_line() {
  printf '%s\\' "$(dialog_path "$1")"
}

# Where the editor keeps the versions its saves replaced: %LOCALAPPDATA%.
history_folder() {
  printf '%s' "$localappdata/quorvane-editor/history"
}
