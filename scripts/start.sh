#!/usr/bin/env bash
# Builds Pellwin and starts it with the sample coefficient file beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLWIN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target pellwin pellwin-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No desktop display was found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start Pellwin from a desktop session, or under Xvfb: xvfb-run build/bin/pellwin" >&2
  exit 1
fi
exec build/bin/pellwin
