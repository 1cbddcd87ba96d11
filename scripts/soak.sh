#!/usr/bin/env bash
# A long session of the desktop program, offscreen: bench/soak_pellwin reads,
# browses, graphs and exports 1,000 different WOD files in a row and reports
# its resident memory and open descriptors after the tenth and the last file.
#
#   scripts/soak.sh [FILES]          plain build (build-soak)
#   scripts/soak.sh --asan [FILES]   built with AddressSanitizer, whose leak
#                                    checker reports any memory not freed at
#                                    the end (build-soak-asan)
#
# Exits non-zero when a target is missed or the leak checker finds a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
sanitize=OFF
build=build-soak
if [ "${1:-}" = "--asan" ]; then
  sanitize=ON
  build=build-soak-asan
  shift
fi
files="${1:-1000}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF -DPELLWIN_BUILD_BENCH=ON \
      -DPELLWIN_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j"$(nproc)" --target soak_pellwin

export QT_QPA_PLATFORM=offscreen
if [ "$sanitize" = ON ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
"$build/bin/soak_pellwin" "$files"
