# Shared by the bench commands: the build, a private X display with a window
# manager, and the statistics. Sourced, not run.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$bench_dir/.." && pwd)
build_dir=${KORVALIN_BUILD:-$repo_dir/build}

# Configures the build once and brings the given targets up to date (not when ctest
# runs the smoke tests: it has built them already).
bench_build()
{
    [ -n "${KORVALIN_BENCH_NO_BUILD:-}" ] && return 0
    if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
        if [ -z "${KORVALIN_BUILD:-}" ]; then
            # build/ is script/test's: the same preset, so neither rebuilds the other's work.
            (cd "$repo_dir" && cmake --preset ci >/dev/null)
        else
            cmake -S "$repo_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        fi
    fi
    cmake --build "$build_dir" --target "$@" >/dev/null
}

ours=$build_dir/app/korvalin
bare=$build_dir/bench/barebox
floor=$build_dir/bench/twowindows
plain=$build_dir/bench/straightforward
xlaunch=$build_dir/bench/xlaunch

# Starts a private X display with openbox on it (tests/e2e/xdisplay: Xvfb at its
# own default resolution, openbox with its stock configuration); sets DISPLAY.
# Stopped by bench_stop_display (set as an EXIT trap).
bench_start_display()
{
    bench_tmp=$(mktemp -d)
    trap bench_stop_display EXIT
    local fifo=$bench_tmp/display
    mkfifo "$fifo"
    "$repo_dir/tests/e2e/xdisplay" --screen 1280x1024 --dpi 100 --window-manager openbox-stock \
        >"$fifo" 2>"$bench_tmp/xdisplay.log" &
    bench_xdisplay=$!
    local display server
    if ! read -r -t 60 display server <"$fifo"; then
        echo "bench: the X display did not come up" >&2
        cat "$bench_tmp/xdisplay.log" >&2
        exit 1
    fi
    export DISPLAY=$display
    "$xlaunch" park-pointer
    # Qt reads its own settings from the environment: give every program the same, empty one.
    unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_IM_MODULE QT_DEBUG_PLUGINS \
        QT_LOGGING_RULES QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
}

bench_stop_display()
{
    [ -n "${bench_xdisplay:-}" ] && kill "$bench_xdisplay" 2>/dev/null && wait "$bench_xdisplay" 2>/dev/null
    [ -n "${bench_tmp:-}" ] && rm -rf "$bench_tmp"
    bench_xdisplay= bench_tmp=
}

# Reads numbers, one a line; prints "median min max" (the median of an even count
# is the mean of the middle two).
bench_stats()
{
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan nan"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}

# bench_callgrind OUTDIR NAME NOTICE COMMAND...: runs COMMAND under callgrind on the
# display until its notice (dialog: the first dialog-type window; first: its first
# window) is viewable, dumps the count there, ends it with SIGTERM; prints
# "to_notice in_all". The callgrind files stay in OUTDIR as NAME.out*.
bench_callgrind()
{
    local out=$1 name=$2 notice=$3
    shift 3
    rm -f "$out/$name".*
    if ! "$xlaunch" start --timeout 600 --notice "$notice" --on-notice 'vgdb --pid=%p dump >/dev/null 2>&1' -- \
        valgrind --tool=callgrind --callgrind-out-file="$out/$name.out" "$@" >/dev/null 2>"$out/$name.log"; then
        echo "bench: $name failed under callgrind:" >&2
        tail -20 "$out/$name.log" >&2
        exit 1
    fi
    local first total
    first=$(awk '/^totals:/ { print $2 }' "$out/$name.out.1")
    total=$(cat "$out/$name.out" "$out/$name.out.1" | awk '/^totals:/ { s += $2 } END { print s }')
    echo "$first $total"
}

bench_ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "nan"; else printf "%.2f\n", a / b }'
}

# Runs the calling command inside a private D-Bus session, as on a desktop; without
# one, Qt's accessibility bridge makes libdbus start a bus of its own for every run.
bench_session()
{
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
        # The bus warns that it may not raise its descriptor limit; that is harmless here.
        exec dbus-run-session -- "$0" "$@" 2> >(grep -v --line-buffered 'Failed to set fd limit' >&2)
    fi
}
