#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of quorvane-save as bash-completion finds it (installed in a data folder it
# searches) and as a user's Tab sees it: commands, options, city fields and advance captions.
#   tests/tool/test_completion.sh COMPLETION_FILE
set -euo pipefail
completion=$1
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "SKIP: bash-completion is not installed (scripts/install-deps test installs it)"
  exit 77
fi
share=$(mktemp -d)
trap 'rm -rf "$share"' EXIT
mkdir -p "$share/bash-completion/completions"
cp "$completion" "$share/bash-completion/completions/quorvane-save"

# Completes the words given (the last one being typed) and prints what Tab offers, one a line.
cat >"$share/complete.sh" <<'SCRIPT'
source /usr/share/bash-completion/bash_completion
__load_completion quorvane-save || { echo "not found by bash-completion"; exit 1; }
if [ "$1" = "--spec" ]; then complete -p quorvane-save; exit; fi
COMP_WORDS=(quorvane-save "$@")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_quorvane_save quorvane-save "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort
SCRIPT

offered() {
  env -i HOME="$share" PATH=/usr/bin:/bin XDG_DATA_DIRS="$share" bash --norc --noprofile "$share/complete.sh" "$@"
}
status=0
expect() {
  local want=$1
  shift
  local got
  got=$(offered "$@" | paste -sd ' ' -)
  if [ "$got" != "$want" ]; then
    echo "FAILED: quorvane-save $* <Tab> offers '$got', not '$want'" >&2
    status=1
  fi
}

spec=$(offered --spec)
[ "$spec" = "complete -F _quorvane_save quorvane-save" ] || { echo "FAILED: complete -p says '$spec'" >&2; status=1; }
expect "set-advances set-city set-turn set-year" se
expect "history" his
expect "--json" info game.sav --j
expect "--dry-run" set-turn game.sav 5 --d
expect "--no-history" set-city game.sav 0 --no
expect "food_store= food_total= food_use=" set-city game.sav 0 culture=1 foo
expect "commerce_total= corruption= culture=" set-city game.sav 0 c
expect 'Bronze\ Working' set-advances game.sav --slot 1 --add Bron
expect 'Alphabet,Writing' set-advances game.sav --slot 1 --add Alphabet,Wri
expect "1 10 11 12 13 14 15 16 17 18 19" advances game.sav --slot 1
expect "set-city" help set-c
[ "$status" -eq 0 ] && echo "bash completion: every case offers what it should"
exit "$status"
