# Sourced by the package checks. make_deb SOURCE_DIR OUT_DIR copies the files of
# SOURCE_DIR's working tree that git would take into OUT_DIR/korvalin-VERSION,
# gives it this release's Debian revision, and builds the binary package there
# with dpkg-buildpackage, unsigned; it sets $deb to the .deb, or fails with the log.
# DEB_BUILD_OPTIONS and the caller's umask, locale and time zone pass through.
. "$(dirname "${BASH_SOURCE[0]}")/release-version.sh"
make_deb() {
    local src=$1 out=$2 version tree
    version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    tree=$out/korvalin-${version%-*}
    mkdir -p "$tree"
    # A tracked file deleted in the working tree is left out, as git would commit it.
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh | xargs -0 cp --parents -t "$tree")
    release_version "$tree"
    (cd "$tree" && dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
        tail -n 40 "$out/build.log"
        echo "FAIL: dpkg-buildpackage -us -uc -b (log $out/build.log)"
        return 1
    }
    deb=$out/korvalin_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
    [ -f "$deb" ] || { echo "FAIL: dpkg-buildpackage made no $(basename "$deb")"; return 1; }
}
