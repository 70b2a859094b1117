#!/usr/bin/env bash
# Runs Debian's hardening-check (devscripts) on the built program and on the
# program inside the .deb that CPack makes of this build, and checks that every
# object compiled for the program carries the CET property.
#   check-hardening.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d "$build/hardening-check.XXXXXX")
trap 'rm -rf "$out"' EXIT

. "$(dirname "$0")/makedeb.sh"
make_deb "$build" "$out"
dpkg-deb -x "$deb" "$out/root"

status=0
# ld keeps the CET note only when every input has it, and Debian 12's C start
# files (Scrt1.o, crti.o, crtn.o) do not, so no program linked here can carry
# it honestly: the linked binaries are checked without it, our own objects with it.
for binary in "$build/app/korvalin" "$out/root/usr/games/korvalin"; do
    hardening-check --nocfprotection "$binary" || status=1
done
objects=$(find "$build/engine" "$build/ui" "$build/app" -name '*.o')
[ -n "$objects" ] || { echo "FAIL: no objects of the program under $build"; exit 1; }
for object in $objects; do
    readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || {
        echo "FAIL: $object was compiled without control-flow protection"
        status=1
    }
done
[ "$status" -eq 0 ] || echo "FAIL: hardening-check found a protection missing"
exit "$status"
