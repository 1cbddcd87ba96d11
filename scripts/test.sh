#!/usr/bin/env bash
# Builds Pellwin with its tests, every compiler warning an error, and runs
# every test; exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# ccache is optional: installed as root, used wherever it is present.
if [ "$(id -u)" -eq 0 ] && ! command -v ccache >/dev/null; then
  scripts/deps.sh ccache || true
fi
jobs="$(nproc)"
# ccache keeps what was compiled before; with the clone's root as its base
# folder and the build folder left out of its keys, a fresh clone elsewhere
# finds the same objects.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=ON -DPELLWIN_BUILD_BENCH=ON \
  -DPELLWIN_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

# The core tests, pellwin-cli and its tests once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
JOBS="$jobs" scripts/sanitize.sh

# The Windows build, cross-compiled and tested under Wine, whenever the Qt
# SDK for Windows is at hand (../shared/windows beside the clone, or see
# docs/WINDOWS.md). PELLWIN_TEST_WINDOWS=0 leaves it out; =1 makes a missing
# SDK an error.
windows="${PELLWIN_TEST_WINDOWS:-auto}"
if [ "$windows" != 0 ]; then
  if scripts/build-windows.sh --sdk >/dev/null 2>&1; then
    JOBS="$jobs" scripts/build-windows.sh
    scripts/test-windows.sh
  elif [ "$windows" = 1 ]; then
    echo "No Qt SDK for Windows (see docs/WINDOWS.md)." >&2
    exit 1
  else
    echo "No Qt SDK for Windows: the Windows build and its tests are left out (see docs/WINDOWS.md)." >&2
  fi
fi
