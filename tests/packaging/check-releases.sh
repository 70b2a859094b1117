#!/usr/bin/env bash
# The Debian package of each release, as a distribution makes and tries it: for
# every suite, the source package is built in a clean minbase chroot of that
# release (script/chroot) and lintian --pedantic --display-info must say nothing
# on its .changes; that release's piuparts installs, removes and purges the .deb
# in fresh chroots, without and with Recommends; and the autopkgtest runs on the installed
# program in another. Results, the .debs a user takes among them, go to
# OUT/SUITE/. Needs root and Debian's mirror: where either is missing, one line
# says so and the status is 77.
#   check-releases.sh OUT SUITE...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
mirror=${KORVALIN_CHROOT_MIRROR:-http://deb.debian.org/debian}
cache=${KORVALIN_CHROOT_CACHE:-$tree/build-chroots}
export KORVALIN_CHROOT_PROFILE=none KORVALIN_CHROOT_MIRROR=$mirror KORVALIN_CHROOT_CACHE=$cache

# release SUITE: the whole run of one release; 77 where no chroot can be made here.
release() {
    local suite=$1 dir=$out/$1 t0 rc status=0
    rm -rf "$dir" && mkdir -p "$dir"
    t0=$(date +%s)
    echo "== $suite: the source package built in a clean chroot, then lintian"
    KORVALIN_CHROOT_OUT=$dir "$tree/script/chroot" "$suite" "$tree" bash tests/packaging/chroot-build.sh /out
    rc=$?
    if [ "$rc" -eq 77 ]; then
        return 77
    elif [ "$rc" -ne 0 ]; then
        echo "FAIL: $suite: the package build or lintian"
        return 1
    fi
    local debs=("$dir"/korvalin_*_amd64.deb)

    # Each release's own piuparts, in a chroot of that release; its chroots are
    # unpacked from the minbase image of script/chroot, gzipped once for it.
    local base=$cache/$suite-piuparts.tgz
    if [ ! -s "$base" ] || [ "$cache/$suite-none.tar" -nt "$base" ]; then
        gzip -1 <"$cache/$suite-none.tar" >"$base.part" && mv "$base.part" "$base"
    fi
    ln -f "$base" "$dir/base.tgz" 2>/dev/null || cp "$base" "$dir/base.tgz"
    KORVALIN_CHROOT_OUT=$dir "$tree/script/chroot" "$suite" "$tree" \
        bash tests/packaging/chroot-piuparts.sh /out "$mirror" || status=1
    rm -f "$dir/base.tgz"

    echo "== $suite: autopkgtest of the installed program, in a clean chroot"
    if ! KORVALIN_CHROOT_OUT=$dir "$tree/script/chroot" "$suite" "$tree" \
        bash tests/packaging/chroot-autopkgtest.sh /out >"$dir/autopkgtest.log" 2>&1; then
        tail -n 30 "$dir/autopkgtest.log"
        echo "FAIL: $suite: autopkgtest (log $dir/autopkgtest.log)"
        status=1
    else
        grep -E '^ok:' "$dir/autopkgtest.log"
        grep -E '^smoke +[A-Z]' "$dir/autopkgtest.log" | tail -n 1
    fi
    echo "== $suite: $(basename "${debs[0]}") in $(($(date +%s) - t0)) s"
    return "$status"
}

# The releases side by side: much of each run waits for the mirror.
pids=()
for suite in "$@"; do
    release "$suite" >"$out/$suite.log" 2>&1 &
    pids+=($!)
done
status=0 i=0
for suite in "$@"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    i=$((i + 1))
    cat "$out/$suite.log"
    if [ "$rc" -eq 77 ]; then
        status=77
    elif [ "$rc" -ne 0 ] && [ "$status" -ne 77 ]; then
        status=1
    fi
done
exit "$status"
