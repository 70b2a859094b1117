#!/usr/bin/env bash
# Checks the .deb that build-deb.sh made: what it holds and with which modes,
# what it depends on and recommends, how it is compressed, and that
# lintian --pedantic --display-info has nothing at all to say.
#   check-deb.sh DEB_DIR
set -euo pipefail
debs=("$1"/korvalin_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvalin_*.deb in $1"; exit 1; }
deb=${debs[0]}

status=0
problem() { echo "FAIL: $*"; status=1; }

listing=$(dpkg-deb -c "$deb")
contents=$(awk '{print $6}' <<<"$listing")
# The Wayland module where the program in /usr/games looks for it.
module=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/korvalin/wayland.so
for path in ./usr/games/korvalin "$module" ./usr/share/applications/korvalin.desktop \
    ./usr/share/man/man6/korvalin.6.gz ./usr/share/doc/korvalin/copyright \
    ./usr/share/doc/korvalin/changelog.Debian.gz ./usr/share/doc/korvalin/changelog.gz \
    ./usr/share/metainfo/rs.tarlox.korvalin.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/korvalin.png \
    ./usr/share/icons/hicolor/64x64/apps/korvalin.png \
    ./usr/share/icons/hicolor/128x128/apps/korvalin.png; do
    grep -qx "$path" <<<"$contents" || problem "$path is not in the package"
done
# Nothing of the build or the tests slips in.
unexpected=$(grep -v -e '/$' -e '^./usr/games/korvalin$' -e "^${module//./\\.}\$" -e '^./usr/share/applications/' \
    -e '^./usr/share/metainfo/' -e '^./usr/share/icons/hicolor/' -e '^./usr/share/man/man6/korvalin.6.gz$' \
    -e '^./usr/share/doc/korvalin/' -e '^./usr/share/lintian/overrides/korvalin$' <<<"$contents" || true)
[ -z "$unexpected" ] || problem "unexpected files in the package: $unexpected"
# Owned by root, directories and the program 0755, every other file 0644,
# whatever the umask of the build.
modes=$(awk '$2 != "root/root" || ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" &&
             !($1 == "-rwxr-xr-x" && $6 == "./usr/games/korvalin")) {print $1, $2, $6}' <<<"$listing")
[ -z "$modes" ] || problem "modes or owners other than Debian's: $modes"
members=$(ar t "$deb" | tr '\n' ' ')
[ "$members" = "debian-binary control.tar.xz data.tar.xz " ] || problem "the package's members are $members"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# Debian 13 renamed the Qt libraries for 64-bit time (libqt6core6t64).
for package in fonts-liberation2 fonts-dejavu-core 'libqt6core6\(t64\)\?' 'libqt6gui6\(t64\)\?' \
    'libqt6widgets6\(t64\)\?' libc6 libstdc++6; do
    grep -qx "$package" <<<"$names" || problem "Depends lacks $package: $depends"
done
# The program uses Qt's private API, so it depends on the exact Qt it was built
# with, by what that Qt provides (qt6-base-abi on Debian 12, qt6-base-private-abi on 13).
abi=$(dpkg-query -W -f '${Provides}\n' 'libqt6core6*' | tr ',' '\n' | sed 's/^ *//' | grep '^qt6-base.*abi (= ' || true)
[ -n "$abi" ] || problem "the installed Qt provides no qt6-base ABI"
[ -z "$abi" ] || tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -qxF "$abi" || problem "Depends lacks $abi: $depends"
[ "$(field Recommends)" = qt6-wayland ] || problem "Recommends is '$(field Recommends)', not qt6-wayland"
[ "$(field Package)" = korvalin ] || problem "the package is not named korvalin"
[ "$(field Section)" = games ] || problem "the package is not in section games"
grep -q '^License: Expat$' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/korvalin/copyright) ||
    problem "the copyright file names no Expat licence"

# Every tag fails, info and pedantic ones too. lintian's own note about running
# as root is not a tag.
report=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$report" ] || problem "lintian --pedantic --display-info $(basename "$deb"):"$'\n'"$report"
exit "$status"
