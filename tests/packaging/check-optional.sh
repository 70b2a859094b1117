#!/usr/bin/env bash
# Configures the source anew with tools hidden, as on a machine that lacks
# them: without KORVALIN_REQUIRE_ALL the configure must succeed, name what it
# left out in one line and register no test that needs what is missing; with it
# (the ci preset) the same must stop the configure, naming the tool and its package.
#   check-optional.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d "$(cd "$2" && pwd)/optional-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
problem() { echo "FAIL: $*"; status=1; }

# left_out NAME "HIDDEN..." "PART|PART..." "ABSENT TEST..." "PRESENT TEST...": one plain configure.
left_out() {
    local name=$1 parts=$3 absent=$4 present=$5 hidden
    read -ra hidden <<<"$2"
    if ! cmake -S "$source" -B "$work/$name" -G Ninja "${hidden[@]}" >"$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        problem "$name: configuring with ${hidden[*]} failed"
        return
    fi
    local left line part test tests
    left=$(grep -c '^-- Left out:' "$work/$name.log" || true)
    [ "$left" -eq 1 ] || problem "$name: expected one 'Left out:' line, found $left"
    line=$(grep '^-- Left out:' "$work/$name.log" || true)
    IFS='|' read -ra parts <<<"$parts"
    for part in "${parts[@]}"; do
        grep -qF "$part" <<<"$line" || problem "$name: the left-out line does not name '$part': $line"
    done
    grep -q 'Could NOT find' "$work/$name.log" && problem "$name: configure noise: $(grep 'Could NOT find' "$work/$name.log")"
    tests=$(ctest --test-dir "$work/$name" -N | sed -n 's/^ *Test *#[0-9]*: //p')
    for test in $absent; do
        grep -qxF "$test" <<<"$tests" && problem "$name: $test is registered though its tools are missing"
    done
    for test in $present; do
        grep -qxF "$test" <<<"$tests" || problem "$name: $test is not registered though its tools are there"
    done
}

left_out no-benchmark-no-xwayland "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DKORVALIN_TOOL_Xwayland=/nonexistent/Xwayland" \
    "bench/trick (no benchmark)|e2e_desktop_weston_xwayland (no Xwayland (package xwayland))" \
    "e2e_desktop_weston_xwayland bench_smoke_trick" "e2e_desktop_weston_wayland e2e_startup"
left_out no-python "-DKORVALIN_E2E_PYTHON=/nonexistent/python3" \
    "the end-to-end tests and the demo (no /nonexistent/python3 (package python3-minimal)" \
    "e2e_startup e2e_desktop_openbox demo tst_displayloss icon_drawing" "tst_noticebox"

# With KORVALIN_REQUIRE_ALL the one missing tool stops the configure, named with its package.
if cmake -S "$source" -B "$work/all" -G Ninja -DKORVALIN_REQUIRE_ALL=ON -DKORVALIN_TOOL_Xwayland=/nonexistent/Xwayland \
    >"$work/all.log" 2>&1; then
    problem "with KORVALIN_REQUIRE_ALL the configure went on with Xwayland missing"
else
    grep -q 'KORVALIN_REQUIRE_ALL is on' "$work/all.log" ||
        problem "with KORVALIN_REQUIRE_ALL the configure failed for another reason: $(grep -A3 'Error' "$work/all.log")"
    tr -s ' \n' ' ' <"$work/all.log" | grep -qF 'e2e_desktop_weston_xwayland: missing Xwayland (package xwayland)' ||
        problem "with KORVALIN_REQUIRE_ALL the error does not name Xwayland and its package: $(grep -A3 'Error' "$work/all.log")"
fi
exit "$status"
