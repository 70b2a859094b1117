# Sourced by the package builds. release_version TREE gives the source tree's
# debian/changelog the Debian revision of the release it is built on (1.0.0-1
# becomes 1.0.0-1+deb12 on Debian 12, +deb13 on 13, for that release's suite),
# so that each release's .deb says which it is for; it sets $version.
release_version() {
    local changelog=$1/debian/changelog upstream id codename
    upstream=$(dpkg-parsechangelog -l "$changelog" -S Version)
    id=$(. /etc/os-release && echo "${VERSION_ID:-}")
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$id" ] && [ -n "$codename" ] || { echo "FAIL: /etc/os-release names no Debian release"; return 1; }
    version=$upstream+deb$id
    sed -i "1s/^korvalin ($upstream) [a-z-]*;/korvalin ($version) $codename;/" "$changelog"
    [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
        { echo "FAIL: could not give debian/changelog the version $version"; return 1; }
}
