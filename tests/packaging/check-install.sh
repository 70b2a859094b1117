#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install build --prefix P`
# does, and checks that a desktop finds everything it needs there and that the
# desktop entry and the AppStream file pass their validators.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
problem() { echo "FAIL: $*"; status=1; }

[ -x "$prefix/bin/korvalin" ] || problem "bin/korvalin is missing or not executable"
desktop="$prefix/share/applications/korvalin.desktop"
metainfo="$prefix/share/metainfo/rs.tarlox.korvalin.metainfo.xml"
for f in "$desktop" "$metainfo"; do
    [ -f "$f" ] || problem "${f#"$prefix"/} is missing"
done
for size in 32 64 128; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/korvalin.png"
    if [ ! -f "$icon" ]; then
        problem "the ${size}x${size} icon is missing"
    elif ! file -b "$icon" | grep -q "PNG image data, $size x $size,"; then
        problem "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done
[ "$status" -eq 0 ] || exit 1

# The entry must start the installed program and name the installed icon.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = korvalin ] || problem "Exec is '$(key Exec)', not the installed program"
[ "$(key Icon)" = korvalin ] || problem "Icon is '$(key Icon)', not the installed icon"
[ "$(key Categories)" = "Game;" ] || problem "Categories is '$(key Categories)'"
desktop-file-validate "$desktop" || problem "desktop-file-validate"
# --no-net: the screenshot's address is not fetched.
appstreamcli validate --no-net "$metainfo" >/dev/null || {
    appstreamcli validate --no-net "$metainfo"
    problem "appstreamcli validate"
}
grep -q '<launchable type="desktop-id">korvalin.desktop</launchable>' "$metainfo" ||
    problem "the AppStream file does not launch korvalin.desktop"
grep -q '<screenshot type="default">' "$metainfo" || problem "the AppStream file has no screenshot"
exit "$status"
