#!/usr/bin/env bash
# Builds the .deb from the source tree into OUT_DIR (emptied first), for the
# checks that read it.
#   build-deb.sh SOURCE_DIR OUT_DIR [JOBS]
set -euo pipefail
src=$(cd "$1" && pwd)
rm -rf "$2" && mkdir -p "$2"
export DEB_BUILD_OPTIONS="parallel=${3:-4}"
. "$(dirname "$0")/makedeb.sh"
make_deb "$src" "$(cd "$2" && pwd)"
echo "built $deb"
