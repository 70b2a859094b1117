#!/usr/bin/env bash
# The built program in a Wayland session without X, started beside a qt.conf
# whose plugin folder holds Qt's platform plugins with or without Wayland's: the
# last line of stderr says what is missing, and the program ends with status 1.
#   check-platform-plugins.sh PROGRAM QT_PLUGIN_DIR
set -euo pipefail
program=$1 plugins=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
# case NAME WAYLAND(with|without) LINE
case_() {
    local name=$1 wayland=$2 line=$3 dir=$work/$1 rc=0 last
    mkdir -p "$dir/plugins/platforms" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$program" "$dir/korvalin"
    printf '[Paths]\nPlugins=plugins\n' >"$dir/qt.conf"
    for plugin in "$plugins"/platforms/*.so; do
        [[ $wayland = without && $(basename "$plugin") = libqwayland* ]] || ln -s "$plugin" "$dir/plugins/platforms/"
    done
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-none XDG_RUNTIME_DIR="$dir/runtime" \
        "$dir/korvalin" 2>"$dir/stderr" || rc=$?
    last=$(tail -n 1 "$dir/stderr")
    if [ "$rc" -ne 1 ] || [ "$last" != "$line" ]; then
        echo "FAIL: $name: status $rc, stderr:"
        cat "$dir/stderr"
        status=1
    fi
}
case_ no-wayland-plugin without \
    "korvalin: cannot open a window system: Qt's Wayland platform plugin is not installed; install the package qt6-wayland"
case_ no-compositor with \
    "korvalin: cannot open a window system: no Qt platform plugin could connect (see above); start KORVALIN from a desktop session, or over ssh with X forwarding (ssh -X)"
exit "$status"
