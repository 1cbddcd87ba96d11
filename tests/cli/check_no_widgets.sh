#!/usr/bin/env bash
# Checks that the program $1 loads Qt (so ldd could read it) but not
# libQt6Widgets, neither directly nor through another library.
set -euo pipefail
program="$1"
libs="$(ldd "$program")"
if ! grep -q 'libQt6Gui' <<<"$libs"; then
  echo "ldd lists no libQt6Gui for $program; cannot tell what it loads:" >&2
  echo "$libs" >&2
  exit 1
fi
if grep 'libQt6Widgets' <<<"$libs"; then
  echo "$program loads libQt6Widgets" >&2
  exit 1
fi
echo "$program loads no libQt6Widgets"
