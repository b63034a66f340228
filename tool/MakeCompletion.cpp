// SPDX-License-Identifier: MIT
// Writes the bash completion of quorvane-save from the tool's own tables (its commands and their
// options, the city fields, the advances' captions), so the completion cannot drift from the tool.
//   quorvane-save-completion OUTPUT
#include "AdvanceCaptions.h"
#include "Arguments.h"
#include "CityFigures.h"
#include "SaveLayout.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

// A text inside '...' of the shell.
std::string quotedForShell(std::string_view text)
{
    std::string quoted;
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
}

std::string joined(const std::vector<std::string_view>& words)
{
    std::string text;
    // Words are joined with single spaces, the form compgen -W takes.
    for (const std::string_view word : words)
        text += (text.empty() ? "" : " ") + std::string(word);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments exits with 2, separate from the 1 used when the output cannot be
    // written.
    if (argc != 2) {
        std::cerr << "usage: quorvane-save-completion OUTPUT\n";
        return 2;
    }
    std::string options;
    for (const std::string_view command : CommandNames())
        if (command != "help")
            options += "    " + std::string(command) + ") options='" + joined(OptionNamesOf(command)) + "' ;;\n";
    std::string fields = std::string(CityOwnerName) + "=";
    for (const CityFigure& figure : CityFigures)
        fields += " " + std::string(figure.field) + "=";
    std::string captions;
    for (int i = 1; i <= AdvanceCount; ++i)
        captions += std::string(i == 1 ? "" : "\n") + quotedForShell(AdvanceCaptions[static_cast<size_t>(i)]);

    // Binary mode keeps the script's \n line endings unchanged on Windows.
    std::ofstream out(argv[1], std::ios::binary);
    // The script is assembled from raw-string pieces with the tables inserted between them. The
    // slots offered are $(seq 0 N), where N is PlayerSlots - 1.
    out << R"bash(# bash completion for quorvane-save                          -*- shell-script -*-
# SPDX-License-Identifier: MIT
# Made by the build from the program's own tables.

# The advances of a comma-separated list: the part after the last comma, by caption.
_quorvane_save_advances()
{
    local prefix='' item=$1 caption
    if [[ $item == *,* ]]; then
        prefix=${item%,*},
        item=${item##*,}
    fi
    local IFS=$'\n'
    local captions=')bash"
        << captions << R"bash('
    COMPREPLY=()
    for caption in $(compgen -W "$captions" -- "$item"); do
        COMPREPLY+=("$prefix$(printf '%q' "$caption")")
    done
}

_quorvane_save()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands=')bash"
        << joined(CommandNames()) << R"bash('
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} options=''
    case $command in
)bash" << options
        << R"bash(    help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
    *) return ;;
    esac
    case $prev in
    --add | --remove)
        _quorvane_save_advances "$cur"
        return
        ;;
    --slot | --owner)
        COMPREPLY=($(compgen -W "$(seq 0 )bash"
        << PlayerSlots - 1 << R"bash()" -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # set-city FILE INDEX FIELD=VALUE...: the fields from the third operand on.
    local operands=0 word
    for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
        [[ $word == -* ]] || ((operands++))
    done
    if [[ $command == set-city ]] && ((operands >= 2)); then
        COMPREPLY=($(compgen -W ')bash"
        << fields << R"bash(' -- "$cur"))
        compopt -o nospace 2>/dev/null
        return
    fi
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _quorvane_save quorvane-save
)bash";
    // The stream is closed before it is tested, so a write that fails while flushing is still
    // reported and exits with 1.
    out.close();
    if (!out) {
        std::cerr << "quorvane-save-completion: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
