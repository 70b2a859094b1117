# Sourced by the package checks: make_deb BUILD_DIR OUT_DIR makes the .deb of a
# build with CPack into OUT_DIR and sets $deb to it, or fails with cpack's log.
make_deb() {
    (cd "$1" && cpack -G DEB -B "$2" >"$2/cpack.log" 2>&1) || {
        cat "$2/cpack.log"
        echo "FAIL: cpack -G DEB"
        return 1
    }
    local debs
    shopt -s nullglob
    debs=("$2"/korvalin_*.deb)
    shopt -u nullglob
    [ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one korvalin_*.deb, found ${#debs[@]}"; return 1; }
    deb=${debs[0]}
}
