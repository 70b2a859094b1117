#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install build --prefix P
# --strip` does, and checks that a desktop finds everything it needs there, that
# the manual page and the licence are there, and that the desktop entry and the
# AppStream file pass their validators.
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" --strip >/dev/null

status=0
problem() { echo "FAIL: $*"; status=1; }

[ -x "$prefix/bin/korvalin" ] || problem "bin/korvalin is missing or not executable"
# The Wayland module where the program looks for it: as far from the installed
# program as the built one is from the built program.
modules=$(cd "$prefix" && find . -name wayland.so -path '*/korvalin/*')
built=$(cd "$build" && find . -path './lib/*/wayland.so' -path '*/korvalin/*')
if [ "$(wc -w <<<"$modules")" -ne 1 ] || [ "$(wc -w <<<"$built")" -ne 1 ]; then
    problem "not one Wayland module installed ('$modules') and built ('$built')"
elif [ "$(realpath -m --relative-to="$prefix/bin" "$prefix/$modules")" != \
       "$(realpath -m --relative-to="$build/app" "$build/$built")" ]; then
    problem "the Wayland module is installed at $modules, not where the program looks (the build has it at $built)"
fi
# The program itself needs no Wayland library: a Wayland session loads them with the module.
needed=$(objdump -p "$prefix/bin/korvalin" | awk '$1 == "NEEDED" {print $2}')
grep -q '^libwayland' <<<"$needed" && problem "bin/korvalin needs $(grep '^libwayland' <<<"$needed" | tr '\n' ' ')itself, not through the module"
# Stripped as distributions strip: no symbols, no compiler notes (CMake strips a
# module of its symbols only: --strip-unneeded, as for a library).
sections=$(objdump -h "$prefix/bin/korvalin" | awk '{print $2}')
grep -qx -e .symtab -e .comment -e .note <<<"$sections" &&
    problem "--strip left $(grep -x -e .symtab -e .comment -e .note <<<"$sections" | tr '\n' ' ')in bin/korvalin"
for module in $modules; do
    objdump -h "$prefix/$module" | awk '{print $2}' | grep -qx .symtab && problem "--strip left .symtab in $module"
done
man=$prefix/share/man/man6/korvalin.6.gz
if [ -f "$man" ]; then
    warnings=$(man --warnings -l "$man" 2>&1 >/dev/null)
    [ -z "$warnings" ] || problem "man reports on korvalin.6: $warnings"
    zcat "$man" | grep -q '^\.SH "EXIT STATUS"' || problem "the manual page has no EXIT STATUS"
    # It points to what the package ships, and names the one package a Wayland session may lack.
    zcat "$man" | grep -q '^\.I /usr/share/doc/korvalin/$' || problem "the manual page does not point to /usr/share/doc/korvalin/"
    zcat "$man" | grep -q 'README' && problem "the manual page points to the README, which is not installed"
    zcat "$man" | grep -q '^\.B qt6-wayland$' || problem "the manual page does not name qt6-wayland"
else
    problem "share/man/man6/korvalin.6.gz is missing"
fi
for f in copyright changelog.gz; do
    [ -f "$prefix/share/doc/korvalin/$f" ] || problem "share/doc/korvalin/$f is missing"
done
desktop="$prefix/share/applications/korvalin.desktop"
metainfo="$prefix/share/metainfo/rs.tarlox.korvalin.metainfo.xml"
for f in "$desktop" "$metainfo"; do
    [ -f "$f" ] || problem "${f#"$prefix"/} is missing"
done
for size in 32 64 128; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/korvalin.png"
    if [ ! -f "$icon" ]; then
        problem "the ${size}x${size} icon is missing"
    elif ! file -b "$icon" | grep -q "PNG image data, $size x $size,"; then
        problem "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done
[ "$status" -eq 0 ] || exit 1

# The entry must start the installed program and name the installed icon.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = korvalin ] || problem "Exec is '$(key Exec)', not the installed program"
[ "$(key Icon)" = korvalin ] || problem "Icon is '$(key Icon)', not the installed icon"
[ "$(key Categories)" = "Game;Amusement;" ] || problem "Categories is '$(key Categories)'"
for k in GenericName Comment Keywords; do
    for lang in sr@latin sr; do
        [ -n "$(key "$k\[$lang\]")" ] || problem "the desktop entry has no $k[$lang]"
    done
done
# Serbian in Cyrillic script: at least one letter of the Cyrillic block.
key 'Comment\[sr\]' | grep -qP '\p{Cyrillic}' || problem "Comment[sr] is not in Cyrillic"
desktop-file-validate "$desktop" || problem "desktop-file-validate"
# Every remark, pedantic ones included, is one this version must make and no
# other. --no-net: nothing is fetched.
report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || true
case $(appstreamcli --version | sed -n 's/^AppStream version: //p') in
0.16.*) # Debian 12: <developer> is newer than it, and the rest passes.
    expected=$'I: rs.tarlox.korvalin:20: unknown-tag developer\n\n✔ Validation was successful: infos: 1' ;;
1.*) # Debian 13: <developer_name> is kept for 0.16, and KORVALIN has no homepage to name.
    expected=$'I: rs.tarlox.korvalin:23: developer-name-tag-deprecated\nW: rs.tarlox.korvalin:~: url-homepage-missing\n\n✘ Validation failed: warnings: 1, infos: 1' ;;
*) expected="(a verdict for appstreamcli $(appstreamcli --version))" ;;
esac
[ "$report" = "$expected" ] || problem "appstreamcli validate --pedantic: $report"$'\n'"expected: $expected"
grep -q '<launchable type="desktop-id">korvalin.desktop</launchable>' "$metainfo" ||
    problem "the AppStream file does not launch korvalin.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || problem "the AppStream file names no MIT licence"
# An address on a reserved domain (RFC 2606, 6761) leads nowhere; one of them
# failed validation with the network on.
reserved=$(grep -oE '[a-z]+://[^/<"]*\.(example|test|invalid|localhost)\b[^<"]*' "$metainfo" "$desktop" || true)
[ -z "$reserved" ] || problem "addresses on reserved domains: $reserved"
exit "$status"
