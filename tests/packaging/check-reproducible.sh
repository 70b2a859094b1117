#!/usr/bin/env bash
# Builds the .deb twice from the source tree with dpkg-buildpackage, as a user
# would, each time from a copy in a folder of its own name and length, under a
# different umask, locale and time zone: 0002, sr_RS.UTF-8 and Europe/Belgrade
# for the one, 0022, C and UTC for the other. The two packages must be the same
# bytes; where they are not, the first differing file is named and diffoscope
# (cmp where it is missing) says how.
#   check-reproducible.sh SOURCE_DIR [JOBS]
set -euo pipefail
src=$(cd "$1" && pwd)
export DEB_BUILD_OPTIONS="parallel=${2:-4}"
work=$(mktemp -d "${TMPDIR:-/tmp}/korvalin-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/makedeb.sh"

# sr_RS.UTF-8 from the locales package's sources into a folder of our own, so
# that no system locale has to be generated.
mkdir -p "$work/locale"
localedef -i sr_RS -f UTF-8 "$work/locale/sr_RS.UTF-8" 2>"$work/localedef.log" || {
    cat "$work/localedef.log"
    echo "FAIL: localedef could not make sr_RS.UTF-8 (the locales package)"
    exit 1
}
# Each setting must be in force, or the builds would differ in less than they claim.
export LOCPATH=$work/locale
[ "$(LC_ALL=sr_RS.UTF-8 locale charmap 2>&1)" = UTF-8 ] ||
    { echo "FAIL: sr_RS.UTF-8 is not in force"; exit 1; }
case $(TZ=Europe/Belgrade date -d @0 +%Z) in CET) ;; *) echo "FAIL: no Europe/Belgrade (tzdata)"; exit 1 ;; esac

# build FOLDER UMASK LOCALE TZ
build() {
    mkdir -p "$1"
    (umask "$2" && LC_ALL=$3 TZ=$4 make_deb "$src" "$1")
}
first=$work/a
second=$work/second-build-folder-of-another-length
build "$first" 0002 sr_RS.UTF-8 Europe/Belgrade
build "$second" 0022 C UTC
deb=$(basename "$(ls "$first"/korvalin_*.deb)")
if cmp -s "$first/$deb" "$second/$deb"; then
    echo "reproducible: $deb $(sha256sum <"$first/$deb" | cut -c1-16)"
    exit 0
fi

echo "FAIL: two builds of $deb differ (umask 0002, sr_RS.UTF-8, Europe/Belgrade against 0022, C, UTC)"
# The first file whose mode, owner, size or bytes differ.
for dir in "$first" "$second"; do
    dpkg-deb -c "$dir/$deb" | awk '{print $6, $1, $2, $3}' | sort >"$dir/listing"
    dpkg-deb -x "$dir/$deb" "$dir/root"
done
differing=$( (diff "$first/listing" "$second/listing" | sed -n 's/^[<>] \([^ ]*\) .*/\1/p'
    cd "$first/root" && find . -type f | sort | while read -r f; do
        cmp -s "$f" "$second/root/$f" || echo "$f"
    done) | sort -u)
echo "first differing file: $(head -n 1 <<<"$differing")"
if command -v diffoscope >/dev/null; then
    diffoscope --text - --max-report-size 20000 "$first/$deb" "$second/$deb" | head -n 80 || true
else
    echo "differing files: $(tr '\n' ' ' <<<"$differing")"
    cmp -l "$first/root/usr/games/korvalin" "$second/root/usr/games/korvalin" | head -n 5 || true
fi
exit 1
