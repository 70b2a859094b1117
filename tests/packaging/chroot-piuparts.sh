#!/usr/bin/env bash
# Run by check-releases.sh as root inside a clean minbase chroot of a release:
# that release's piuparts (and adequate) install, remove and purge the .deb in
# DIR, in chroots of their own unpacked from DIR/base.tgz, without and with
# Recommends.
#   chroot-piuparts.sh DIR MIRROR
set -uo pipefail
dir=$1 mirror=$2
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -q -y -o Acquire::Retries=3 --no-install-recommends)
"${apt[@]}" update >/tmp/step.log 2>&1 && "${apt[@]}" install piuparts adequate >>/tmp/step.log 2>&1 ||
    { cat /tmp/step.log; echo "FAIL: installing piuparts"; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
deb=$(ls "$dir"/korvalin_*_amd64.deb)

# What purging leaves that is not the package's: systemd, which comes through
# the Recommends (dbus, at-spi), runs its tmpfiles at install and creates these;
# nothing removes them with it.
recommends_leftovers=(
    /root/.ssh/ /var/cache/private/ /var/lib/private/ /var/lib/systemd/coredump/
    /var/lib/systemd/pstore/ /var/log/private/
)

status=0
for recommends in without with; do
    options=()
    if [ "$recommends" = with ]; then
        options+=(--install-recommends)
        for path in "${recommends_leftovers[@]}"; do options+=(--ignore="$path"); done
    fi
    log=$dir/piuparts-$recommends.log
    echo "== $suite: piuparts $(dpkg-query -W -f '${Version}' piuparts), $recommends Recommends"
    if piuparts --distribution="$suite" --mirror="$mirror" --basetgz="$dir/base.tgz" --fail-if-inadequate \
        "${options[@]}" "$deb" >"$log" 2>&1; then
        grep -E ' (INFO: PASS|INFO: Warning)' "$log" | sed 's/^[0-9:m.s]* //'
    else
        grep -E ' (FAIL|ERROR|INFO: Warning)|^  ' "$log" | tail -n 30
        echo "FAIL: $suite: piuparts $recommends Recommends (log $(basename "$log"))"
        status=1
    fi
done
exit "$status"
