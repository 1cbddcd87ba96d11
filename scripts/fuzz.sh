#!/usr/bin/env bash
# Configures and builds the libFuzzer targets of fuzz/ in build-fuzz with
# clang++-14 (the CMake option PELLWIN_BUILD_FUZZ: AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each of them in turn.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]
#   SECONDS  how long each target runs (default 60); 0 only builds them and
#            runs each once over its seed corpus.
#   TARGET   run only these targets (one per fuzz/fuzz_*.cpp, named after
#            the file); default all of them.
#
# The seeds in fuzz/corpus/<target>/ stay as they are; inputs the fuzzer finds
# go to build-fuzz/corpus/<target>/, and a crashing input to
# build-fuzz/artifacts/. Exits non-zero when a target finds a fault.
# Environment: CXX (default clang++-14), JOBS (default 2), FUZZ_NICE (default 19).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds="${1:-60}"
shift || true
all_targets=()
for source in fuzz/fuzz_*.cpp; do all_targets+=("$(basename "$source" .cpp)"); done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

cxx="${CXX:-clang++-14}"
jobs="${JOBS:-2}"
niceness="${FUZZ_NICE:-19}"
out="$root/build-fuzz"
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx not found; install the Debian packages clang-14 and libclang-rt-14-dev." >&2
  exit 1
fi

mkdir -p "$out/artifacts"

# The fuzz targets and the core they link, instrumented for coverage.
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPELLWIN_BUILD_FUZZ=ON -DPELLWIN_BUILD_GUI=OFF -DPELLWIN_BUILD_TESTS=OFF \
  -DPELLWIN_BUILD_BENCH=OFF >/dev/null
echo "== building ${targets[*]}"
nice -n "$niceness" cmake --build "$out" -j"$jobs" --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$t"
  work="$out/corpus/$t"
  mkdir -p "$work"
  case "$t" in
    fuzz_coefficients) max_len=16384 ;;
    *) max_len=32768 ;;
  esac
  args=(-max_len="$max_len" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/artifacts/$t-")
  log="$out/$t.log"
  if [ "$seconds" = 0 ]; then
    echo "== $t: seed corpus once"
    nice -n "$niceness" "$out/bin/$t" "${args[@]}" -runs=0 "$seeds" >"$log" 2>&1 || status=1
  else
    echo "== $t: fuzzing for $seconds s (log: $log)"
    nice -n "$niceness" "$out/bin/$t" "${args[@]}" -max_total_time="$seconds" "$work" "$seeds" >"$log" 2>&1 || status=1
  fi
  # The fuzzer's closing figures: runs, coverage, corpus.
  grep -E '^(#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|stat::new_units_added)' "$log" | tail -n 4 || true
  if grep -qE 'ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error:|check failed' "$log"; then
    echo "== $t FOUND A FAULT; see $log and $out/artifacts/" >&2
    grep -E 'ERROR|runtime error|check failed|SUMMARY' "$log" | head -n 10 >&2
    status=1
  fi
  echo "   corpus: $(find "$work" -type f | wc -l) found + $(find "$seeds" -type f | wc -l) seeds"
done
exit "$status"
