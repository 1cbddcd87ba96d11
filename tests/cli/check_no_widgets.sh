#!/usr/bin/env bash
# Checks what pellwin-cli loads: no libQt6Widgets, neither directly nor
# through another library.
#
# Usage: check_no_widgets.sh PROGRAM [MODULE]
# With MODULE (the tool's Qt part as a module of its own), PROGRAM must load
# no Qt library at all, and MODULE loads Qt Gui but not Qt Widgets. Without
# it, PROGRAM itself loads Qt Gui but not Qt Widgets.
set -euo pipefail
program="$1"
module="${2:-}"

# $1 must load libQt6Gui (so ldd could read it) and no libQt6Widgets.
loads_gui_not_widgets() {
  local libs
  libs="$(ldd "$1")"
  if ! grep -q 'libQt6Gui' <<<"$libs"; then
    echo "ldd lists no libQt6Gui for $1; cannot tell what it loads:" >&2
    echo "$libs" >&2
    exit 1
  fi
  if grep 'libQt6Widgets' <<<"$libs"; then
    echo "$1 loads libQt6Widgets" >&2
    exit 1
  fi
  echo "$1 loads no libQt6Widgets"
}

if [ -z "$module" ]; then
  loads_gui_not_widgets "$program"
  exit 0
fi
if ldd "$program" | grep 'libQt6'; then
  echo "$program loads Qt itself; only its module $module should" >&2
  exit 1
fi
echo "$program loads no Qt library"
loads_gui_not_widgets "$module"
