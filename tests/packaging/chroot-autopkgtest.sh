#!/usr/bin/env bash
# Run by check-releases.sh as root inside a clean minbase chroot: the package's
# autopkgtest (debian/tests) on the .deb built for this release, in DIR.
#   chroot-autopkgtest.sh DIR
set -euo pipefail
dir=$1
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -q -y -o Acquire::Retries=3 --no-install-recommends)
"${apt[@]}" update >/tmp/step.log 2>&1 && "${apt[@]}" install autopkgtest dpkg-dev >>/tmp/step.log 2>&1 ||
    { cat /tmp/step.log; echo "FAIL: installing autopkgtest"; exit 1; }
# -B: the binaries given, never a build of the source.
autopkgtest -B "$dir"/korvalin_*.deb "$dir"/korvalin_*.dsc -- null
