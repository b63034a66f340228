#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The player a box shows is the player its edit writes, judged by the bytes saved: a player's name
# typed over each of the three boxes picks that player, and browsing a box's open list with the
# arrow keys changes nothing until Enter picks, while Esc leaves the player shown before.
source "$(dirname "$0")/session.sh"

game="$games/auto.SAV"
"$FIXTURE_BIN" "$game" 10 -3500  # slot 1 "Greece" owns Antium, slot 2 "Germany" owns Memphis
start_editor
load_by_typing "$game"

# Bytes of the fixture: the word of the first advance, and the owner and culture of each city.
first_advance=1066
antium_owner=1640
memphis_culture=2852

save() {
  cp "$game" "$scratch/before-save"
  key alt+s
  wait_for 50 sh -c "! cmp -s '$scratch/before-save' '$game'" || fail "the save wrote nothing new"
}

# Types a name over the whole text of the box whose text field is at x, y.
type_over() {
  click_at "$1" "$2"
  key ctrl+a
  type_text "$3"
}

# Advances: the second player's name typed, Bronze Working ticked and updated: bit 2, not the
# barbarians' bit 0.
click_at 108 98                  # "Advances"
type_over 80 138 Germany         # cbPlayer
click_at 40 192                  # "Bronze Working"
click_at 228 140                 # "Update Advances"
save
expect_bytes "$game" "$first_advance" "04 00 00 00"

# The owner box of the city shown (Antium): the name typed, "&Update City Info" writes owner 2.
click_at 164 98                  # "Cities"
type_over 300 194 Germany        # cbPlayer3
key alt+u
save
expect_bytes "$game" "$antium_owner" "02"

# The owner filter: the name typed lists Memphis, whose culture is then changed.
type_over 80 130 Germany         # cbPlayer2
click_at 60 174                  # the first row of the list
click_at 300 235                 # the culture edit
key ctrl+a
type_text 55
key alt+u
save
expect_bytes "$game" "$memphis_culture" "37 00 00 00"

# Browsing: Down in the open list of cbPlayer and Esc keep Greece and the tick not yet updated.
load_by_typing "$game"           # Greece on the Advances page again, Bronze Working unticked for it
click_at 108 98
click_at 40 192                  # ticked, not updated
click_at 80 138
key alt+Down
key Down
key Escape
click_at 228 140                 # "Update Advances": Greece's bit 1 joins Germany's
save
expect_bytes "$game" "$first_advance" "06 00 00 00"
# Enter in the open list picks Germany: its page shows Bronze Working ticked, and unticked and
# updated it leaves only Greece's bit.
click_at 80 138
key alt+Down
key Down
key Return
click_at 40 192                  # unticked
click_at 228 140
save
expect_bytes "$game" "$first_advance" "02 00 00 00"
echo PASS
