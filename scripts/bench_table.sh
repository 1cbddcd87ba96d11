#!/usr/bin/env bash
# Benchmark of `pellwin-cli table`: its speed against pandas writing the same
# table with to_csv on the full-capacity WOD file (100 channels, 10001
# records), pandas.read_csv reading its tables back, and its peak memory on
# that file and on 365 such files merged into one table (made in a temporary
# folder and deleted afterwards; about 730 MB while it runs).
# Needs python3-pandas, which scripts/deps.sh installs as root.
# Exits non-zero when the build fails or a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PELLWIN_BENCH_BUILD:-build-bench}"

scripts/deps.sh python3-pandas
# The system's Python: pandas comes as a Debian package.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF \
      -DPELLWIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pellwin_bench_data pellwin-cli

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/bin/pellwin_bench_data" "$data"
"$python" bench/table_vs_pandas.py "$build/bin/pellwin-cli" "$build/bin/pellwin_bench_data" "$data"
