# Sourced by the package builds. release_version TREE gives the source tree's
# debian/changelog the Debian revision of the release it is built on (1.0.0-1
# becomes 1.0.0-1+deb12 on Debian 12, +deb13 on 13, for that release's suite),
# so that each release's .deb says which it is for; it sets $version. What the
# release's lintian asks beyond that is set here too.
release_version() {
    local changelog=$1/debian/changelog upstream id codename policy
    upstream=$(dpkg-parsechangelog -l "$changelog" -S Version)
    id=$(. /etc/os-release && echo "${VERSION_ID:-}")
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$id" ] && [ -n "$codename" ] || { echo "FAIL: /etc/os-release names no Debian release"; return 1; }
    version=$upstream+deb$id
    sed -i "1s/^korvalin ($upstream) [a-z-]*;/korvalin ($version) $codename;/" "$changelog"
    [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
        { echo "FAIL: could not give debian/changelog the version $version"; return 1; }
    # The Policy version each release's lintian knows (4.7's upgrading checklist
    # asks nothing of a package without maintainer scripts or services).
    case $id in
    12) policy=4.6.2 ;;
    13)
        policy=4.7.2
        # Debian 13's lintian validates the AppStream file with appstreamcli 1.0,
        # which wants a homepage, and KORVALIN has none yet. Debian 12's has no
        # such check and rejects an override of a tag it does not know.
        printf '%s\n' "# KORVALIN has no homepage yet for the AppStream file to name (url-homepage-missing)." \
            'korvalin: appstream-metadata-validation-failed *' >"$1/debian/korvalin.lintian-overrides"
        ;;
    *) echo "FAIL: no Debian revision for release $id"; return 1 ;;
    esac
    sed -i "s/^Standards-Version: .*/Standards-Version: $policy/" "$1/debian/control"
}
