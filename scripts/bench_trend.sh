#!/usr/bin/env bash
# Benchmarks of the trend on an archive of 365 full-capacity WOD files (100
# channels x 10001 records each, about 730 MB, written into a temporary folder
# and deleted afterwards), five channels ticked:
#   - bench_trend: the Trend window's redraws (offscreen, statistics shown)
#     and peak memory, loading against reading the same bytes raw, and
#     pellwin-cli trend --stats against cat;
#   - bench_trend --every-channel: every channel ticked, in the window and in
#     pellwin-cli trend, against cat reading the same files, and the peak
#     memory of each against the samples held;
#   - bench/trend_vs_matplotlib.py: pellwin-cli trend --png against a numpy +
#     matplotlib script drawing the same picture.
# Needs python3-numpy and python3-matplotlib, which scripts/deps.sh installs
# as root. Exits non-zero when the build fails or a target is missed.
# PELLWIN_TREND_FILES sets another number of files; PELLWIN_BENCH_BUILD=DIR an
# existing build folder to use as it is configured (a test build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PELLWIN_BENCH_BUILD:-build-bench}"
files="${PELLWIN_TREND_FILES:-365}"

scripts/deps.sh python3-numpy python3-matplotlib
# The system's Python: numpy and matplotlib come as Debian packages.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ -z "${PELLWIN_BENCH_BUILD:-}" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF \
          -DPELLWIN_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target bench_trend pellwin_bench_data pellwin-cli

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/bin/pellwin_bench_data" --archive "$files" "$data"
status=0
QT_QPA_PLATFORM=offscreen "$build/bin/bench_trend" --cli "$build/bin/pellwin-cli" "$data" 2>/dev/null || status=1
echo
QT_QPA_PLATFORM=offscreen "$build/bin/bench_trend" --every-channel "$build/bin/pellwin-cli" "$data" 2>/dev/null ||
    status=1
echo
"$python" bench/trend_vs_matplotlib.py "$build/bin/pellwin-cli" "$build/bin/pellwin_bench_data" "$data" || status=1
exit "$status"
