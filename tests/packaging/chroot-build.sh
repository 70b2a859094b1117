#!/usr/bin/env bash
# Run by check-releases.sh as root inside a clean minbase chroot of a release,
# with the source tree at /src: makes the source package with the release's Debian
# revision (+deb12, +deb13), builds it from the .dsc alone as an unprivileged
# user, as a build daemon does, and runs lintian --pedantic --display-info on
# the .changes (the .dsc, the .debs). Results go to OUT.
#   chroot-build.sh OUT
set -euo pipefail
out=$1
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -q -y -o Acquire::Retries=3 --no-install-recommends)
quiet() { "$@" >/tmp/step.log 2>&1 || { cat /tmp/step.log; echo "FAIL: $*"; exit 1; }; }

quiet "${apt[@]}" update
quiet "${apt[@]}" install build-essential dpkg-dev fakeroot

# The source package: its revision names the release it is built for.
cd /src
. tests/packaging/release-version.sh
upstream=$(dpkg-parsechangelog -S Version)
release_version .
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
epoch=$(dpkg-parsechangelog -S Timestamp)
mkdir -p /build/source
git ls-files -z --cached --others --exclude-standard -- . ':!debian' |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh | sort -z |
    tar --null -T - --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
        --transform "s|^|korvalin-${upstream%-*}/|" -cf - | xz -9 >"/build/source/korvalin_${upstream%-*}.orig.tar.xz"
tar -C /build/source -xf "/build/source/korvalin_${upstream%-*}.orig.tar.xz"
cp -a debian "/build/source/korvalin-${upstream%-*}/"
(cd /build/source && quiet dpkg-source -b "korvalin-${upstream%-*}")
dsc=/build/source/korvalin_$version.dsc

# The build, from the .dsc alone, by a user who owns nothing else.
useradd --create-home builder
install -d -o builder /build/pkg
cp /build/source/korvalin_* /build/pkg/
chown builder /build/pkg/*
quiet "${apt[@]}" build-dep "$dsc"
runuser -u builder -- sh -c "cd /build/pkg && dpkg-source -x korvalin_$version.dsc tree >/dev/null 2>&1"
runuser -u builder -- sh -c "cd /build/pkg/tree && dpkg-buildpackage -us -uc >../build.log 2>&1" ||
    { tail -n 40 /build/pkg/build.log; echo "FAIL: dpkg-buildpackage in $codename"; exit 1; }
cp /build/pkg/build.log /build/pkg/korvalin_* /build/pkg/korvalin-dbgsym_* "$out/"

# lintian of the release, on everything the upload would carry.
quiet "${apt[@]}" install lintian
changes=$(ls /build/pkg/korvalin_"$version"_*.changes)
echo "lintian --pedantic --display-info $(basename "$changes") ($(lintian --version)):"
report=$(runuser -u builder -- lintian --pedantic --display-info "$changes" 2>&1 || true)
echo "${report:-(nothing)}"
[ -z "$report" ]
