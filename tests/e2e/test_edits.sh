#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A user's session, judged by the bytes saved: a load by a typed path and a save without edits
# change only bit 6 of byte 777, and the folder is remembered; each save keeps the bytes it replaced
# in the history, and the window says nothing of it; a typed turn, ticked advances with
# "Update Advances", a city's figure with "&Update City Info" and "Sum Total" are saved; the
# mnemonics and Enter on a focused button press their buttons.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3500
cp "$game" "$scratch/loaded"
start_editor
load_by_typing "$game"
ini="$(remembered_folder_file)"
[ -f "$ini" ] || fail "no remembered-folder file at $ini"
[ "$(head -n1 "$ini" | tr -d '\r')" = "$(remembered_folder_line "$games")" ] \
  || fail "the remembered folder is '$(cat "$ini")'"

# Alt+S: only the editor's marker bit changes.
key alt+s
wait_for_save "$game"
changes="$({ cmp -l "$scratch/loaded" "$game" || true; } | awk '{ print $1, $2, $3 }')"
[ "$changes" = "778 0 100" ] || fail "the save without edits changed: $changes"
versions=("$(history_folder)"/auto.SAV-*/*.sav)
[ "${#versions[@]}" -eq 1 ] && [ -f "${versions[0]}" ] || fail "the save kept no single version: ${versions[*]}"
cmp -s "${versions[0]}" "$scratch/loaded" || fail "the kept version is not the savegame the save replaced"
[[ "$(basename "${versions[0]}")" == *_turn10_year-3500.sav ]] || fail "the version's name: ${versions[0]}"
[ -z "$(ls -A "$games" | grep -v '^auto.SAV$')" ] || fail "the history went into the game's folder: $(ls -A "$games")"

# A typed turn, saved by Enter on "Save Savegame": the dialog of "Load Savegame" cancelled leaves
# the focus on its button, and Tab takes it on.
click_at 366 19
key ctrl+a
key 2 0
click_at 56 20
wait_for_other_window "$main_window" >/dev/null
key Escape
wait_for_main_focus
key Tab
key Return
wait_for 50 sh -c "[ \"\$(od -An -tx1 -j 822 -N 2 '$game' | tr -d ' \n')\" = 1400 ]" || fail "the typed turn 20 was not saved"
[ "$(bytes_at "$game" 826 2)" != "54 f2" ] || fail "the year of turn 20 was not saved"
cp "$game" "$scratch/turned"

# The first advance of the first player ticked and updated, then the culture of its first city.
click_at 108 98                   # "Advances"
click_at 40 192                   # "Bronze Working"
click_at 228 140                  # "Update Advances"
key alt+s
wait_for 50 sh -c "! cmp -s '$scratch/turned' '$game'" || fail "the ticked advance was not saved"
cp "$game" "$scratch/ticked"
click_at 164 98                   # "Cities"
click_at 300 235                  # the culture edit of the city shown
key ctrl+a
type_text 77
key alt+u                         # "&Update City Info"
click_at 520 236                  # "Sum Total"
key alt+u
key alt+r                         # "&Reset Date"
key alt+s
wait_for 50 sh -c "! cmp -s '$scratch/ticked' '$game'" || fail "the city's figures were not saved"
changes="$({ cmp -l "$scratch/ticked" "$game" || true; } | awk '{ print $1, $2, $3 }')"
grep -q ' 7 115$' <<<"$changes" || fail "the culture 7 did not become 77: $changes"
versions=("$(history_folder)"/auto.SAV-*/*.sav)
[ "${#versions[@]}" -eq 4 ] || fail "four saves kept ${#versions[@]} versions"
cmp -s "${versions[3]}" "$scratch/ticked" || fail "the newest version is not what the last save replaced"
echo PASS
