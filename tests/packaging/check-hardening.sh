#!/usr/bin/env bash
# Runs Debian's hardening-check (devscripts) on the built program and on the
# program inside the .deb that build-deb.sh made, and checks that every object
# compiled for the program carries the CET property.
#   check-hardening.sh BUILD_DIR DEB_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
debs=("$2"/korvalin_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no korvalin_*.deb in $2"; exit 1; }
out=$(mktemp -d "$build/hardening-check.XXXXXX")
trap 'rm -rf "$out"' EXIT
dpkg-deb -x "${debs[0]}" "$out/root"

status=0
# ld keeps the CET note only when every input has it, and Debian 12's C start
# files (Scrt1.o, crti.o, crtn.o) do not, so no program linked here can carry
# it honestly: the linked binaries are checked without it, our own objects with it.
options=(--nocfprotection)
# Debian 13's hardening-check also asks for AArch64's branch protection, on amd64 too.
# Asked of the script itself: its --help needs perl's documentation tools, which a minimal system lacks.
if grep -q -- 'nobranchprotection' "$(command -v hardening-check)"; then
    options+=(--nobranchprotection)
fi
for binary in "$build/app/korvalin" "$out/root/usr/games/korvalin" $(find "$build" "$out/root" -name wayland.so -path '*/korvalin/*'); do
    hardening-check "${options[@]}" "$binary" || status=1
done
objects=$(find "$build/engine" "$build/ui" "$build/app" "$build/wayland" -name '*.o')
[ -n "$objects" ] || { echo "FAIL: no objects of the program under $build"; exit 1; }
for object in $objects; do
    readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || {
        echo "FAIL: $object was compiled without control-flow protection"
        status=1
    }
done
[ "$status" -eq 0 ] || echo "FAIL: hardening-check found a protection missing"
exit "$status"
