#!/usr/bin/env bash
# Checks the tools list that a configure wrote (BUILD_DIR/tools.txt, from
# tests/tools.cmake) against this machine and script/bootstrap: every program
# and file is installed, the package dpkg -S names for it is the one the list
# names (or one that package depends on), and a bootstrap profile installs the
# list's package: the demo profile, for what a private X session needs (the
# rows for display). Each fault is named.
#   check-tools.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
list=$1/tools.txt
[ -s "$list" ] || { echo "FAIL: $list is missing or empty: configure first"; exit 1; }
profiles=$(script/bootstrap --list)
demo=$(script/bootstrap --list demo)
status=0
problem() { echo "FAIL: $*"; status=1; }

# The packages that dpkg says installed a path: the path as given, then as its
# links resolve (alternatives such as import), each also without /usr (a
# package of before the merged /usr may name /bin/...).
owners() {
    local path
    for path in "$1" "$(readlink -f "$1")"; do
        for path in "$path" "${path#/usr}"; do
            dpkg-query -S "$path" 2>/dev/null | sed -n "s|: $path\$||p" | tr ',' '\n' | sed 's/^ *//; s/:.*//' |
                grep . && return 0
        done
    done
    return 0
}

# The packages an installed package depends on directly, one a line.
depends() {
    dpkg-query -W -f='${Depends}\n' "$1" 2>/dev/null | tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//' | grep . || true
}

rows=0
while IFS= read -r line; do
    # Tabs to a separator that is not whitespace: read would fold the empty path of a row not found.
    IFS=$'\x1f' read -r name path package parts <<<"${line//$'\t'/$'\x1f'}"
    rows=$((rows + 1))
    if [ -z "$path" ]; then
        problem "$name (package $package, for $parts) is not installed"
        continue
    fi
    found=$(owners "$path" | sort -u)
    if [ -z "$found" ] && [ "${name#/}" = "$name" ]; then
        # A copy of one's own earlier on PATH (/usr/local/bin): the package's is what a fresh machine runs.
        for dir in /usr/bin /usr/sbin /usr/libexec; do
            [ -e "$dir/$name" ] && found=$(owners "$dir/$name" | sort -u) && [ -n "$found" ] && break
        done
    fi
    if [ -z "$found" ]; then
        problem "$name ($path) belongs to no Debian package"
        continue
    fi
    # The package that brings it: the row's, which is dpkg's owner or depends on it directly
    # (imagemagick on the ImageMagick of its release: alternatives such as import lead there).
    if ! grep -qxF "$package" <<<"$found" && ! grep -qxF -f <(depends "$package") <<<"$found"; then
        problem "the tools list names package $package for $name, but dpkg -S says $(tr '\n' ' ' <<<"$found")"
        continue
    fi
    if ! grep -qxF "$package" <<<"$profiles"; then
        problem "$name ($path, for $parts) comes from $package, which no profile of script/bootstrap installs"
    elif [[ ",$parts," == *,display,* ]] && ! grep -qxF "$package" <<<"$demo"; then
        problem "$name ($path) is needed by script/demo, but $package is not in the demo profile of script/bootstrap"
    fi
done <"$list"
[ "$status" -eq 0 ] && echo "tools: the $rows programs and files of the tools list come from packages bootstrap installs"
exit "$status"
