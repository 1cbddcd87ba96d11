#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang++-14 (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each of them in turn.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]
#   SECONDS  how long each target runs (default 60); 0 only builds them and
#            runs each once over its seed corpus.
#   TARGET   run only these targets (fuzz_coefficients, fuzz_wod_reader,
#            fuzz_export, fuzz_graph, fuzz_table, fuzz_trend); default all
#            of them.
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
all_targets=(fuzz_coefficients fuzz_wod_reader fuzz_export fuzz_graph fuzz_table fuzz_trend)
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

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
       -fno-sanitize-recover=all -I"$root/core" -I"$root/fuzz")
mkdir -p "$out/obj" "$out/bin" "$out/artifacts"

# The core, compiled once for all targets; only what changed is rebuilt.
core_sources=(modGlobal Channels Conversion TextForms FileIo Coefficients WodHeader WodReader SafeSave Export
              CoeffReport Graph TableExport Trend)
pids=()
for name in "${core_sources[@]}"; do
  src="$root/core/$name.cpp"
  obj="$out/obj/$name.o"
  if [ ! -f "$obj" ] || [ -n "$(find "$root/core" -name '*.h' -newer "$obj" -o -name "$name.cpp" -newer "$obj")" ]; then
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
objs=()
for name in "${core_sources[@]}"; do objs+=("$out/obj/$name.o"); done

for t in "${targets[@]}"; do
  echo "== building $t"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$root/fuzz/$t.cpp" "${objs[@]}" -o "$out/bin/$t"
done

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
