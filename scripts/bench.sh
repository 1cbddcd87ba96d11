#!/usr/bin/env bash
# Builds and runs Pellwin's benchmarks, then measures the peak memory of
# `pellwin-cli export` on a full-capacity WOD file (100 channels, 10001
# records). Extra arguments go to the benchmark program, for example
#   scripts/bench.sh --benchmark_filter=Export --benchmark_repetitions=5
# Exits non-zero when the build fails or the memory target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PELLWIN_BENCH_BUILD:-build-bench}"
memory_target_kib=$((32 * 1024))

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF \
      -DPELLWIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pellwin_bench bench_records pellwin_bench_data pellwin-cli

echo "== Speed (fastest run of each; ratio = subject / baseline measured in the same process)"
QT_QPA_PLATFORM=offscreen "$build/bin/pellwin_bench" "$@"

echo
echo "== The Records window (fastest run of each; offscreen)"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_records" 2>/dev/null

echo
echo "== Peak memory of pellwin-cli export on the full-capacity file"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/bin/pellwin_bench_data" "$data"
ls -l "$data/full.wod" | awk '{print "input: " $5 " bytes"}'
cli=("$build/bin/pellwin-cli" --coefficients "$data/rudcoefx" export "$data/full.wod")
if [ -x /usr/bin/time ]; then
  LC_ALL=C /usr/bin/time -v "${cli[@]}" >/dev/null 2>"$data/time.txt" || { cat "$data/time.txt" >&2; exit 1; }
  peak_kib="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$data/time.txt")"
  how="/usr/bin/time -v"
else
  peak_kib="$(LC_ALL=C "$build/bin/pellwin_bench_data" --peak-rss "${cli[@]}" 2>/dev/null |
              sed -n 's/^Maximum resident set size (kbytes): //p')"
  how="getrusage of the child"
fi
ls -l "$data/full_ss.txt" | awk '{print "output: " $5 " bytes"}'
echo "peak resident memory: ${peak_kib} KiB ($((peak_kib / 1024)) MiB), measured with ${how}; target under 32 MiB"
if [ "$peak_kib" -ge "$memory_target_kib" ]; then
  echo "memory target missed" >&2
  exit 1
fi
echo "memory target met"
