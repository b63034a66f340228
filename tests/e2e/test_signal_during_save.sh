#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor ended by a signal while its save is flushing (a slow disk, preloaded as $3): the
# savegame keeps its bytes and no hidden temporary copy stays beside it.
source "$(dirname "$0")/session.sh"
SLOW_FLUSH="$3"

for signal in TERM INT HUP; do
  game="$games/auto.SAV"
  "$FIXTURE_BIN" "$game" 10 -3600
  before="$(od -An -tx1 -v "$game")"
  export QUORVANE_SLOW_FLUSH_FOLDER="$games" QUORVANE_SLOW_FLUSH_MS=3000
  # With job control on, the editor is not started with SIGINT ignored, as a background job of a
  # script otherwise is (and the editor keeps a signal ignored that it was started with).
  set -m
  EDITOR_PRELOAD="$SLOW_FLUSH" start_editor
  set +m
  load_by_typing "$game"
  click_at 168 20  # "Save Savegame"
  wait_for 50 sh -c "ls -A '$games' | grep -q '^\.auto\.SAV\.saving-'" || fail "SIG$signal: no save began"
  stop_editor "$signal"
  [ "$editor_status" -ne 0 ] || fail "SIG$signal: the editor ended as if nothing happened"
  [ "$(ls -A "$games")" = "auto.SAV" ] || fail "SIG$signal: left beside the savegame: $(ls -A "$games")"
  [ "$(od -An -tx1 -v "$game")" = "$before" ] || fail "SIG$signal: the savegame changed"
  rm -f "$game"
done
echo PASS
