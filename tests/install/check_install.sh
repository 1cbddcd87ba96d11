#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks that the result is
# a working program: every file in its place, a valid desktop entry, MIME
# type and AppStream metadata, and
# pellwin-cli started through its launcher finding the coefficient file in
# the program folder, also after the whole tree has been moved and when it is
# started through a symbolic link to the launcher.
#
# Usage: check_install.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: check_install.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install did not finish" >&2
  exit 1
fi

# Files of the tree, in the layout of a Debian system: programs in the
# program folder behind launchers, the coefficient file in etc/pellwin, the
# guide in share/doc/pellwin, the samples in share/pellwin/samples; the
# program folder links to the coefficient file, the guide, its pictures and
# the samples.
program=lib/pellwin
for f in "$program/pellwin" "$program/pellwin-cli" "bin/pellwin" "bin/pellwin-cli"; do
  [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
done
for f in etc/pellwin/rudcoefx etc/pellwin/rudlimits share/doc/pellwin/PellwinGuide.html \
         share/pellwin/samples/rudak-a-sample.wod share/pellwin/samples/rudak-b-sample.wod \
         share/pellwin/samples/rudak-a-badchannel.wod \
         share/applications/pellwin.desktop share/icons/hicolor/scalable/apps/pellwin.svg \
         share/mime/packages/pellwin.xml share/metainfo/org.example.pellwin.metainfo.xml \
         share/man/man1/pellwin.1; do
  [ -s "$prefix/$f" ] && [ ! -L "$prefix/$f" ] || fail "$f is missing, empty or a link"
done
for page in "$(dirname "$0")"/../../docs/man/*.1; do
  [ -s "$prefix/share/man/man1/$(basename "$page")" ] || fail "manual page $(basename "$page") is not installed"
done
links=("rudcoefx ../../etc/pellwin/rudcoefx" "rudlimits ../../etc/pellwin/rudlimits"
       "PellwinGuide.html ../../share/doc/pellwin/PellwinGuide.html"
       "screenshots ../../share/doc/pellwin/screenshots" "samples ../../share/pellwin/samples")
for entry in "${links[@]}"; do
  read -r name target <<<"$entry"
  [ "$(readlink "$prefix/$program/$name")" = "$target" ] ||
    fail "$program/$name is not a relative link to $target"
  [ -e "$prefix/$program/$name" ] || fail "$program/$name leads nowhere"
done
[ -z "$(find "$prefix/$program" -maxdepth 1 -type f ! -name pellwin ! -name pellwin-cli ! -name pellwin-cli-qt.so)" ] ||
  fail "the program folder holds files other than the two programs and pellwin-cli's Qt part: $(ls "$prefix/$program")"
[ "$(wc -l <"$prefix/$program/rudcoefx")" -eq 109 ] || fail "rudcoefx does not hold 109 lines"
grep -q '<html' "$prefix/$program/PellwinGuide.html" || fail "PellwinGuide.html is not an HTML page"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/pellwin.svg" || fail "pellwin.svg is not an SVG image"

# The WOD file and Trend view types, and the AppStream metadata.
grep -q '<glob pattern="\*.wod"/>' "$prefix/share/mime/packages/pellwin.xml" ||
  fail "the MIME type has no *.wod glob"
grep -q '<glob pattern="\*.pellwin-view"/>' "$prefix/share/mime/packages/pellwin.xml" ||
  fail "the MIME types have no *.pellwin-view glob"
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
  grep -q '^application/x-rudak-wod:\*\.wod$' "$prefix/share/mime/globs" || fail "*.wod is not application/x-rudak-wod"
  grep -q '^application/x-pellwin-view:\*\.pellwin-view$' "$prefix/share/mime/globs" ||
    fail "*.pellwin-view is not application/x-pellwin-view"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.example.pellwin.metainfo.xml" >"$work/as.log" 2>&1 ||
    fail "appstreamcli rejects the metainfo: $(cat "$work/as.log")"
fi

# The desktop entry.
desktop=$prefix/share/applications/pellwin.desktop
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects pellwin.desktop"
fi
[ "$(head -n 1 "$desktop")" = "[Desktop Entry]" ] || fail "pellwin.desktop does not start with [Desktop Entry]"
key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
[ "$(key Type)" = Application ] || fail "Type is not Application"
[ -n "$(key Name)" ] || fail "Name is empty"
exec_cmd=$(key Exec)
exec_cmd=${exec_cmd%% *}
[ -x "$prefix/bin/$exec_cmd" ] || fail "Exec names '$exec_cmd', which is not a launcher in bin/"
[ "$(key MimeType)" = "application/x-rudak-wod;application/x-pellwin-view;" ] ||
  fail "MimeType is not application/x-rudak-wod;application/x-pellwin-view;"
[ "$(key Exec)" = "pellwin %F" ] || fail "Exec does not pass the files with %F"
icon=$(key Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon names '$icon', which has no icon file"

# pellwin-cli through its launcher, from another working folder.
run_report() { # launcher payload label
  local out status
  out=$(cd / && "$1" report "$2" 2>"$work/stderr")
  status=$?
  if [ $status -ne 0 ]; then
    fail "$3: 'pellwin-cli report $2' exits with $status: $(head -c 300 "$work/stderr")"
  elif [ "$(printf '%s\n' "$out" | head -n 1 | tr -d '\r')" != "Rudak $2" ]; then
    fail "$3: 'pellwin-cli report $2' does not start with the line 'Rudak $2'"
  fi
}
run_report "$prefix/bin/pellwin-cli" A "installed"
run_report "$prefix/bin/pellwin-cli" B "installed"

(cd / && "$prefix/bin/pellwin-cli" info "$prefix/$program/samples/rudak-a-sample.wod" >"$work/info.txt" 2>&1) ||
  fail "'pellwin-cli info' on the installed sample fails: $(head -c 300 "$work/info.txt")"

# The limits file found through the program folder: the samples cross it.
(cd / && "$prefix/bin/pellwin-cli" check "$prefix/$program/samples/rudak-a-sample.wod" >"$work/check.txt" 2>&1)
status=$?
[ $status -eq 3 ] || fail "'pellwin-cli check' on the installed sample exits with $status, not 3: $(head -c 300 "$work/check.txt")"

# The graph picture, drawn by the tool's Qt part.
draw_graph() { # launcher label
  rm -f "$work/graph.png"
  (cd / && "$1" graph --line 1=1 --png "$work/graph.png" "$(dirname "$1")/../$program/samples/rudak-a-sample.wod" \
     >"$work/graph.txt" 2>&1) || fail "$2: 'pellwin-cli graph --png' fails: $(head -c 300 "$work/graph.txt")"
  [ "$(head -c 4 "$work/graph.png" 2>/dev/null | tail -c 3)" = PNG ] || fail "$2: 'pellwin-cli graph --png' wrote no PNG"
}
draw_graph "$prefix/bin/pellwin-cli" "installed"

# Moved as a whole, and started through a link to the launcher.
mv "$prefix" "$work/moved"
run_report "$work/moved/bin/pellwin-cli" A "moved tree"
draw_graph "$work/moved/bin/pellwin-cli" "moved tree"
mkdir "$work/links"
ln -s "$work/moved/bin/pellwin-cli" "$work/links/pellwin-cli"
run_report "$work/links/pellwin-cli" A "link to the launcher"

# Without its coefficient file the program must not find one elsewhere (the
# build folder, the working folder).
rm "$work/moved/$program/rudcoefx"
(cd "$build/bin" && "$work/moved/bin/pellwin-cli" report A >/dev/null 2>&1)
status=$?
[ $status -eq 2 ] || fail "without rudcoefx in its program folder 'pellwin-cli report A' exits with $status, not 2"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree OK"
