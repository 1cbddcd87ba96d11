#!/usr/bin/env bash
# Runs a window test program on an X server of its own (Xvfb, on the first
# free display number) with a real window manager (jwm), and stops both
# afterwards. Exits 77, which CTest reports as "skipped", only when Xvfb
# cannot start at all.
# Usage: run_on_display.sh JWMRC PROGRAM [ARGUMENT...]
set -u
jwmrc="$1"
shift

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed (scripts/deps.sh installs it): skipped"
  exit 77
fi
for tool in jwm xdotool xmessage; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number and writes it to the file once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb could not start: skipped"
  cat "$work/xvfb.log"
  exit 77
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

jwm -f "$jwmrc" >"$work/jwm.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "jwm did not start on $DISPLAY" >&2
  cat "$work/jwm.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
