#!/usr/bin/env bash
# Benchmark of `pellwin-cli check` against `cat` over the trend benchmarks'
# archive of 365 full-capacity WOD files (100 channels x 10001 records each,
# about 730 MB, written into a temporary folder and deleted afterwards), with
# a limits file for every channel of the files; and its peak memory.
# Exits non-zero when the build fails or a target is missed.
# PELLWIN_CHECK_FILES sets another number of files; PELLWIN_CHECK_WORST=0 leaves
# out the worst case (every channel crossing on every peak, a minute or more).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PELLWIN_BENCH_BUILD:-build-bench}"
files="${PELLWIN_CHECK_FILES:-365}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF \
      -DPELLWIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pellwin_bench_data pellwin-cli

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/bin/pellwin_bench_data" --archive "$files" "$data"
python3 bench/check_vs_cat.py "$build/bin/pellwin-cli" "$build/bin/pellwin_bench_data" "$data"
