#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the document's tests that need what only the Linux side can make, under Wine: a small tmpfs
# that a save fills, and a file whose Linux name is no valid UTF-8. Usage: beside-linux.sh WINE EXE
set -euo pipefail
wine="$1"
exe="$2"
scratch="$(mktemp -d)"
cleanup() {
  umount "$scratch/small" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/small" "$scratch/odd"
printf 'a savegame' >"$scratch/odd/game$(printf '\377').sav"
# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
export QUORVANE_ODD_NAMES="$(windows_path "$scratch/odd")"
# Mounting needs root (CI runs as root); elsewhere the full disk is not tried and its test says so.
if mount -t tmpfs -o size=256k tmpfs "$scratch/small" 2>/dev/null; then
  export QUORVANE_SMALL_DISK="$(windows_path "$scratch/small")"
fi
"$wine" "$exe" --gtest_filter='LinuxBeside.*'
