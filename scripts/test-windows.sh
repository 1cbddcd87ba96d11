#!/usr/bin/env bash
# Tests the Windows build under Wine on a virtual X display (Xvfb):
#   1. the core tests and the pellwin-cli tests (GoogleTest programs);
#   2. pellwin-cli.exe against the Linux pellwin-cli on the samples: the
#      exports, tables and pictures byte for byte, the coefficient reports
#      with CR LF line ends, also in a folder named with non-ASCII letters;
#   3. the smoke program, which drives the desktop program's windows through
#      a sample in such a folder; its export and table are compared with the
#      Linux tool's;
#   4. pellwin.exe started on its own, until its main window shows.
#
# Usage: scripts/test-windows.sh [OUT_DIR]     (default: build-windows)
# OUT_DIR is the folder scripts/build-windows.sh wrote. The Linux pellwin-cli
# is $PELLWIN_LINUX_CLI, default build-test/bin/pellwin-cli (scripts/test.sh
# builds it first). Each run makes a fresh Wine prefix in a temporary folder.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="$(cd "${1:-$src/build-windows}" && pwd)"
tests="$out/tests-win64"
linux_cli="${PELLWIN_LINUX_CLI:-$src/build-test/bin/pellwin-cli}"
"$src/scripts/deps.sh" wine64 wine fonts-wine xvfb xdotool

if [ ! -x "$tests/core_tests.exe" ]; then
  echo "No Windows build in $out: run scripts/build-windows.sh first." >&2
  exit 1
fi
if [ ! -x "$linux_cli" ]; then
  echo "No Linux pellwin-cli at $linux_cli to compare with: build it, or set PELLWIN_LINUX_CLI." >&2
  exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh 64-bit prefix, without the Mono and Gecko installers' questions,
# with Wine's TrueType fonts: without them Qt draws its text as symbols.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
display=$((100 + RANDOM % 800))
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
started=$(date +%s)
wineboot --init >/dev/null 2>&1
wineserver -w
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# A program that crashes ends instead of waiting in a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# Copies of pellwin-cli.exe that the tests make elsewhere find the DLLs here.
WINEPATH="$(winepath -w "$tests")"
export WINEPATH
echo "Wine prefix ready in $(($(date +%s) - started)) s"

failed=()
step() { # NAME COMMAND...: runs a step, notes a failure and goes on
  local name="$1"
  shift
  echo "== $name"
  local t0
  t0=$(date +%s)
  if "$@"; then
    echo "== $name: passed ($(($(date +%s) - t0)) s)"
  else
    echo "== $name: FAILED ($(($(date +%s) - t0)) s)"
    failed+=("$name")
  fi
}

# The test programs run in their folder (a Z: path), so that the Linux paths
# compiled into them name the same files.
cd "$tests"
# Every program gets at most 20 minutes: one that hangs fails its step.
win() { timeout 1200 wine "$@" 2> >(grep -v -e '^[0-9a-f]*:fixme:' -e '^[0-9a-f]*:err:' >&2); }

step "core tests" win ./core_tests.exe --gtest_brief=1
step "pellwin-cli tests" win ./cli_tests.exe --gtest_brief=1

# pellwin-cli.exe against the Linux tool. The export's second line is the
# input's path, which differs between the systems; everything else must not.
# The Windows side names its files as FORM gives them: winpath_drive, the
# whole path with its drive (Z:\...), or winpath_rooted, rooted at the
# current drive without a drive letter and with forward slashes (/tmp/...),
# as scripts written for both systems pass them (the tests run on Z:, where
# the Linux paths lie). The second run writes over the first run's files.
winpath_drive() { winepath -w "$1"; }
winpath_rooted() { echo "$1"; }
cli_compare() {
  local form="$1" dir="$work/cli/Données ÆØÅ ŁĄ" ok=0 sample base
  mkdir -p "$dir/linux" "$dir/windows"
  for sample in "$src"/samples/*.wod; do
    base="$(basename "$sample" .wod)"
    for side in linux windows; do
      cp "$sample" "$dir/$side/$base.wod"
    done
    local payload=A
    [[ "$base" == rudak-b-* ]] && payload=B
    LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" export --payload "$payload" "$dir/linux/$base.wod" >/dev/null
    win ./pellwin-cli.exe export --payload "$payload" "$($form "$dir/windows/$base.wod")" >/dev/null
    if ! cmp <(sed 2d "$dir/linux/${base}_ss.txt") <(sed 2d "$dir/windows/${base}_ss.txt"); then
      echo "export of $base differs"
      ok=1
    fi
    # The table: the same bytes, or (a file holding a channel the payload
    # lacks) refused on both sides with nothing written.
    local linux_status=0 windows_status=0 stdin_status=0
    LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" table --payload "$payload" "$dir/linux/$base.wod" \
      >"$dir/linux/$base.csv" || linux_status=$?
    win ./pellwin-cli.exe table --payload "$payload" -o "$($form "$dir/windows/$base.csv")" \
      "$($form "$dir/windows/$base.wod")" || windows_status=$?
    # Standard input: a pipe, read in binary mode.
    cat "$sample" | win ./pellwin-cli.exe table --payload "$payload" - >"$dir/windows/$base-stdin.csv" || stdin_status=$?
    if [ "$linux_status" != "$windows_status" ] || [ "$linux_status" != "$stdin_status" ]; then
      echo "table of $base: exit status $linux_status on Linux, $windows_status and $stdin_status (standard input) on Windows"
      ok=1
    elif [ "$linux_status" = 0 ]; then
      cmp "$dir/linux/$base.csv" "$dir/windows/$base.csv" || { echo "table of $base differs"; ok=1; }
      cmp "$dir/linux/$base.csv" "$dir/windows/$base-stdin.csv" ||
        { echo "table of $base from standard input differs"; ok=1; }
    elif [ -e "$dir/windows/$base.csv" ] || [ -s "$dir/windows/$base-stdin.csv" ]; then
      echo "the refused table of $base wrote something"
      ok=1
    fi
  done
  for payload in A B; do
    if ! cmp <(LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" report "$payload" | sed 's/$/\r/') \
      <(win ./pellwin-cli.exe report "$payload"); then
      echo "report $payload differs (expected the Linux report with CR LF)"
      ok=1
    fi
  done
  # check: the same crossings, written with -o through the safe save.
  local check_linux=0 check_windows=0
  cp "$src/samples/rudlimits" "$dir/windows/rudlimits"
  LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" --limits "$src/samples/rudlimits" check \
    -o "$dir/linux/check.csv" "$dir/linux/rudak-a-sample.wod" || check_linux=$?
  win ./pellwin-cli.exe --limits "$($form "$dir/windows/rudlimits")" check -o "$($form "$dir/windows/check.csv")" \
    "$($form "$dir/windows/rudak-a-sample.wod")" || check_windows=$?
  if [ "$check_linux" != "$check_windows" ] || ! cmp "$dir/linux/check.csv" "$dir/windows/check.csv"; then
    echo "check differs (exit status $check_linux on Linux, $check_windows on Windows)"
    ok=1
  fi
  # A picture is drawn by Qt on both sides; text in it would come from
  # different fonts, so only that a PNG is written is checked.
  win ./pellwin-cli.exe trend --channel 1 --png "$($form "$dir/windows/trend.png")" \
    "$($form "$dir/windows/rudak-a-sample.wod")" >/dev/null
  if [ "$(head -c 8 "$dir/windows/trend.png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
    echo "trend --png wrote no PNG"
    ok=1
  fi
  # --svg says why it is not there.
  # (wine itself: win's filter of Wine's own lines may still be writing
  # when the file is read.)
  if timeout 1200 wine ./pellwin-cli.exe trend --channel 1 --svg x.svg \
    "$($form "$dir/windows/rudak-a-sample.wod")" 2>"$work/svg.err"; then
    echo "trend --svg did not refuse"
    ok=1
  fi
  grep -q "no SVG" "$work/svg.err" || { echo "trend --svg: $(cat "$work/svg.err")"; ok=1; }
  return $ok
}
step "pellwin-cli.exe writes the Linux bytes" cli_compare winpath_drive
step "pellwin-cli.exe writes the Linux bytes, paths rooted at the drive" cli_compare winpath_rooted

# The smoke program in a folder named with non-ASCII letters.
smoke() {
  local dir="$work/smoke/Mesures été ÄÖ" base=rudak-a-sample ok=0
  mkdir -p "$dir" "$work/smoke/linux"
  win ./pellwin_smoke.exe "$(winepath -w "$src/samples/$base.wod")" "$(winepath -w "$dir")" \
    "$(winepath -w "$out/smoke-windows.png")" || ok=1
  cp "$src/samples/$base.wod" "$work/smoke/linux/"
  LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" export "$work/smoke/linux/$base.wod" >/dev/null
  LC_ALL=C "$linux_cli" --coefficients "$src/samples/rudcoefx" table "$work/smoke/linux/$base.wod" \
    >"$work/smoke/linux/$base.csv"
  cmp <(sed 2d "$work/smoke/linux/${base}_ss.txt") <(sed 2d "$dir/${base}_ss.txt") ||
    { echo "the window's export differs from the Linux tool's"; ok=1; }
  cmp "$work/smoke/linux/$base.csv" "$dir/$base.csv" ||
    { echo "the window's table differs from the Linux tool's"; ok=1; }
  return $ok
}
step "smoke program" smoke
echo "The windows as Wine drew them: $out/smoke-windows.png"

# pellwin.exe on its own: its main window appears.
main_window() {
  wine ./pellwin.exe >/dev/null 2>&1 &
  local pid=$! shown=1
  for _ in $(seq 1 60); do
    if xdotool search --onlyvisible --name '^Pellwin' >/dev/null 2>&1; then
      shown=0
      break
    fi
    sleep 1
  done
  [ "$shown" -eq 0 ] && echo "main window: $(xdotool search --onlyvisible --name '^Pellwin' getwindowname | head -1)"
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return $shown
}
step "pellwin.exe shows its main window" main_window

echo "Windows tests took $(($(date +%s) - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "All Windows tests passed."
