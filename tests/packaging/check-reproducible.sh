#!/usr/bin/env bash
# Builds the .deb twice from scratch, from copies of the source in two folders
# of different names and lengths, and checks that the two packages are the same
# bytes. Only the program is built (no tests, no benchmarks), as the release
# preset builds it for the README's .deb.
#   check-reproducible.sh SOURCE_DIR [JOBS]
set -euo pipefail
src=$(cd "$1" && pwd)
jobs=${2:-6}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvalin-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Package timestamps come from the last commit, as a distribution's build would set them.
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

build() {
    local dir=$1
    mkdir -p "$dir/source"
    # The files of the working tree that git would take, with fresh timestamps.
    (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$dir/source")
    cmake -S "$dir/source" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DKORVALIN_BENCHMARKS=OFF >"$dir/configure.log" 2>&1 || {
        cat "$dir/configure.log"
        return 1
    }
    cmake --build "$dir/build" -j "$jobs" >"$dir/build.log" 2>&1 || {
        cat "$dir/build.log"
        return 1
    }
    (cd "$dir/build" && cpack -G DEB -B "$dir/out" >"$dir/cpack.log" 2>&1) || {
        cat "$dir/cpack.log"
        return 1
    }
}

build "$work/a"
build "$work/second-build-folder"
first=("$work"/a/out/korvalin_*.deb)
second=("$work"/second-build-folder/out/korvalin_*.deb)
if cmp -s "${first[0]}" "${second[0]}"; then
    echo "reproducible: $(basename "${first[0]}") $(sha256sum <"${first[0]}" | cut -c1-16)"
    exit 0
fi
echo "FAIL: two builds of the .deb differ"
for deb in "${first[0]}" "${second[0]}"; do
    mkdir -p "$deb.x" && dpkg-deb -x "$deb" "$deb.x"
done
diff -r "${first[0]}.x" "${second[0]}.x" || true
cmp -l "${first[0]}.x/usr/bin/korvalin" "${second[0]}.x/usr/bin/korvalin" | head -5 || true
exit 1
