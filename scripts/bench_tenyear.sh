#!/usr/bin/env bash
# The trend on ten years of passes: 3,650 full-capacity WOD files (100
# channels x 10001 records each, 36.5 million records, 7.3 GB) written into a
# temporary folder and deleted afterwards, five channels ticked, the page
# cache warm. bench_trend --cli measures, each against its baseline in the
# same run: loading the five channels against fread of the same bytes; every
# redraw of the window (statistics shown) at the whole range and at zooms down
# to a few dozen records, at two window sizes; the window's peak memory
# against the raw samples of the ticked channels; pellwin-cli trend --stats
# against cat of the same files; then loading from the disk.
# Needs about 8 GB free in the temporary folder ($TMPDIR) and as much free
# memory for the page cache. Exits non-zero when the build fails or a target
# is missed.
#   PELLWIN_TENYEAR_FILES=N   another number of files
#   PELLWIN_BENCH_BUILD=DIR   an existing build folder to use as it is
set -euo pipefail
cd "$(dirname "$0")/.."
files="${PELLWIN_TENYEAR_FILES:-3650}"
if [ -n "${PELLWIN_BENCH_BUILD:-}" ]; then
    build="$PELLWIN_BENCH_BUILD"
else
    build=build-bench
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF \
          -DPELLWIN_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target bench_trend pellwin_bench_data pellwin-cli

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
need=$((files * 2000311 / 1024 + 65536)) # KiB, with some room
free=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
if [ "$free" -lt "$need" ]; then
    echo "bench_tenyear: $data has $((free / 1024)) MiB free; the archive needs $((need / 1024)) MiB" >&2
    exit 2
fi
echo "writing $files files into $data"
"$build/bin/pellwin_bench_data" --archive "$files" "$data"
sync # the archive on the disk, so that no writing back runs during the timings
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
QT_QPA_PLATFORM=offscreen "$build/bin/bench_trend" --cli "$build/bin/pellwin-cli" "$data" 2>/dev/null || status=$?
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
