#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the source tree (what git
# tracks, plus files not yet added that git does not ignore) and checks it:
# the files where Debian puts them, the coefficient file as a conffile, and
# lintian without an error or a warning when lintian is installed.
#
# Usage: scripts/package.sh [OUT_DIR]
#          OUT_DIR receives the .deb (default: a temporary folder, removed at the end)
#        scripts/package.sh --check FILE.deb
#          only checks a package built before
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/deps.sh" debhelper dpkg-dev lintian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_package() { # OUT_DIR; sets deb
  version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
  tree=$work/pellwin-$version
  mkdir "$tree"
  if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached --others --exclude-standard |
      (cd "$src" && tar --null -T - -cf -) | tar -C "$tree" -xf -
  else
    tar -C "$src" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
  fi

  echo "Building the package in $tree"
  if ! (cd "$tree" && dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    echo "FAIL: dpkg-buildpackage" >&2
    exit 1
  fi
  deb=$work/pellwin_${version}_$(dpkg --print-architecture).deb
  mkdir -p "$1"
  cp "$deb" "$1/"
}

if [ "${1:-}" = --check ]; then
  deb=${2:?usage: scripts/package.sh --check FILE.deb}
else
  build_package "${1:-$work/out}"
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

dpkg-deb -c "$deb" | awk '{ print $6 $7 $8 }' | sed 's,^\./,/,' >"$work/contents"
for f in /usr/bin/pellwin /usr/bin/pellwin-cli /usr/lib/pellwin/pellwin /usr/lib/pellwin/pellwin-cli \
         /usr/lib/pellwin/pellwin-cli-qt.so \
         /etc/pellwin/rudcoefx /usr/share/doc/pellwin/PellwinGuide.html /usr/share/doc/pellwin/copyright \
         /usr/share/pellwin/samples/rudak-a-sample.wod /usr/share/applications/pellwin.desktop \
         /usr/share/icons/hicolor/scalable/apps/pellwin.svg /usr/share/mime/packages/pellwin.xml \
         /usr/share/metainfo/org.example.pellwin.metainfo.xml /usr/share/man/man1/pellwin.1.gz \
         '/usr/lib/pellwin/rudcoefx->/etc/pellwin/rudcoefx' \
         '/usr/lib/pellwin/PellwinGuide.html->../../share/doc/pellwin/PellwinGuide.html' \
         '/usr/lib/pellwin/samples->../../share/pellwin/samples'; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
for page in "$src"/docs/man/*.1; do
  grep -qxF "/usr/share/man/man1/$(basename "$page").gz" "$work/contents" ||
    fail "the package lacks the manual page $(basename "$page")"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles >"$work/conffiles" 2>/dev/null || true
grep -qxF /etc/pellwin/rudcoefx "$work/conffiles" || fail "/etc/pellwin/rudcoefx is not a conffile"

if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
  if grep -E '^[EW]:' "$work/lintian.txt" >&2; then
    fail "lintian reports errors or warnings"
  fi
else
  echo "lintian is not installed: skipping its check" >&2
fi

if [ $failures -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package OK: $(basename "$deb")"
