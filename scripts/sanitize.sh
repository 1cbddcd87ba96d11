#!/usr/bin/env bash
# Builds the core tests, pellwin-cli and the CLI tests with AddressSanitizer
# and UndefinedBehaviorSanitizer in build-asan and runs them. Any sanitizer
# report fails the run. Exits non-zero when a build or a test fails.
# Environment: JOBS (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="${JOBS:-$(nproc)}"
build=build-asan

generator=()
if command -v ninja >/dev/null && [ ! -f "$build/Makefile" ]; then
  generator=(-G Ninja)
fi
# Debug with light optimisation: quick to build, still readable stacks.
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DPELLWIN_SANITIZE=ON -DPELLWIN_BUILD_TESTS=ON -DPELLWIN_BUILD_GUI=OFF -DPELLWIN_BUILD_BENCH=OFF \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null

# Only what is tested here: the core tests, the command-line tool and every
# target of tests/cli.
cmake --build "$build" -j"$jobs" --target core_tests pellwin-cli
if [ -f "$build/build.ninja" ]; then
  ninja -C "$build" -j"$jobs" tests/cli/all
else
  make -C "$build/tests/cli" -j"$jobs" all
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8

echo "== core tests (ASan + UBSan)"
"$build/bin/core_tests" --gtest_brief=1

echo "== CLI tests (ASan + UBSan)"
cli_tests="$(ctest --test-dir "$build/tests/cli" -N | sed -n 's/^Total Tests: //p')"
if [ "${cli_tests:-0}" -eq 0 ]; then
  echo "sanitize.sh: no CLI tests are defined in tests/cli." >&2
  exit 1
fi
ctest --test-dir "$build/tests/cli" --output-on-failure -j"$jobs"
echo "== sanitizer run passed"
