#!/usr/bin/env bash
# Configures the source anew without Google Benchmark and without the
# end-to-end tests' interpreter, as on a machine that has only what the program
# needs: the configure must succeed and name what it left out in one line;
# with KORVALIN_REQUIRE_ALL (the ci preset) the same must stop the configure.
#   check-optional.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d "$(cd "$2" && pwd)/optional-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DKORVALIN_E2E_PYTHON=/nonexistent/python3)
status=0
problem() { echo "FAIL: $*"; status=1; }

if ! cmake -S "$source" -B "$work/plain" -G Ninja "${hidden[@]}" >"$work/plain.log" 2>&1; then
    cat "$work/plain.log"
    problem "configuring without Google Benchmark and the end-to-end interpreter failed"
else
    left=$(grep -c '^-- Left out:' "$work/plain.log" || true)
    [ "$left" -eq 1 ] || problem "expected one 'Left out:' line, found $left"
    line=$(grep '^-- Left out:' "$work/plain.log" || true)
    for part in "bench/trick (no benchmark)" "the end-to-end tests and the demo (no /nonexistent/python3"; do
        grep -qF "$part" <<<"$line" || problem "the left-out line does not name '$part': $line"
    done
    grep -q 'Could NOT find' "$work/plain.log" && problem "configure noise: $(grep 'Could NOT find' "$work/plain.log")"
fi

if cmake -S "$source" -B "$work/all" -G Ninja -DKORVALIN_REQUIRE_ALL=ON "${hidden[@]}" >"$work/all.log" 2>&1; then
    problem "with KORVALIN_REQUIRE_ALL the configure went on with parts missing"
else
    grep -q 'KORVALIN_REQUIRE_ALL is on' "$work/all.log" ||
        problem "with KORVALIN_REQUIRE_ALL the configure failed for another reason: $(grep -A3 'Error' "$work/all.log")"
fi
exit "$status"
