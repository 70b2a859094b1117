#!/usr/bin/env bash
# Runs Debian's hardening-check (devscripts) on the built program and on the
# program inside the .deb that CPack makes of this build.
#   check-hardening.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d "$build/hardening-check.XXXXXX")
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
}
debs=("$out"/korvalin_*.deb)
dpkg-deb -x "${debs[0]}" "$out/root"

status=0
for binary in "$build/app/korvalin" "$out/root/usr/bin/korvalin"; do
    hardening-check "$binary" || status=1
done
[ "$status" -eq 0 ] || echo "FAIL: hardening-check found a protection missing"
exit "$status"
