#!/usr/bin/env bash
# Builds the .deb with CPack into a private directory and checks what it holds,
# what it depends on, and that lintian --pedantic finds no error or warning.
#   check-deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d "$build/deb-check.XXXXXX")
trap 'rm -rf "$out"' EXIT

. "$(dirname "$0")/makedeb.sh"
make_deb "$build" "$out"

status=0
problem() { echo "FAIL: $*"; status=1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/games/korvalin ./usr/share/applications/korvalin.desktop \
    ./usr/share/man/man6/korvalin.6.gz ./usr/share/doc/korvalin/copyright ./usr/share/doc/korvalin/changelog.gz \
    ./usr/share/metainfo/rs.tarlox.korvalin.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/korvalin.png \
    ./usr/share/icons/hicolor/64x64/apps/korvalin.png \
    ./usr/share/icons/hicolor/128x128/apps/korvalin.png; do
    grep -qx "$path" <<<"$contents" || problem "$path is not in the package"
done
# Nothing of the build or the tests slips in.
unexpected=$(grep -v -e '/$' -e '^./usr/games/korvalin$' -e '^./usr/share/applications/' \
    -e '^./usr/share/metainfo/' -e '^./usr/share/icons/hicolor/' -e '^./usr/share/man/man6/korvalin.6.gz$' \
    -e '^./usr/share/doc/korvalin/' <<<"$contents" || true)
[ -z "$unexpected" ] || problem "unexpected files in the package: $unexpected"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for package in fonts-liberation2 fonts-dejavu-core libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    grep -qxF "$package" <<<"$names" || problem "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = korvalin ] || problem "the package is not named korvalin"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || problem "the package is not in section games"
grep -q '^License: Expat$' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/korvalin/copyright) ||
    problem "the copyright file names no Expat licence"

# Errors and warnings fail; info and pedantic tags are shown. lintian's own
# note about running as root is not a tag.
report=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$report" ] || echo "$report"
grep -q '^[EW]: ' <<<"$report" && problem "lintian reports errors or warnings"
exit "$status"
