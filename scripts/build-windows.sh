#!/usr/bin/env bash
# Builds Pellwin for 64-bit Windows with Debian's MinGW-w64 cross compiler
# against the Qt 6.4.2 / QCustomPlot SDK for Windows, and packs the zip a
# Windows user unpacks and runs (see docs/WINDOWS.md).
#
# Usage: scripts/build-windows.sh [OUT_DIR]      (default: build-windows)
#        scripts/build-windows.sh --sdk          prints where the SDK archive is; exit 1 without one
#
# The SDK archive qt6.4.2-mingw-w64.tar.xz is taken from $PELLWIN_QT_WINDOWS
# (the archive, or a folder holding it), else from ../shared/windows beside
# the clone, else from a cache made by scripts/build-qt-windows.sh
# ($PELLWIN_QT_CACHE, default ~/.cache/pellwin-qt-windows).
#
# OUT_DIR receives:
#   sdk/                        the unpacked SDK (unpacked again when the archive changes)
#   build/                      the CMake build (Ninja; ccache when installed)
#   pellwin-VERSION-win64/      the programs with everything they need
#   pellwin-VERSION-win64.zip   the same, packed
#   pellwin-VERSION-win64-setup.exe   an installer, where makensis (Debian: nsis) is installed
#   tests-win64/                the package plus the test programs, for scripts/test-windows.sh
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"

archive_name=qt6.4.2-mingw-w64.tar.xz
find_archive() {
  local c
  for c in "${PELLWIN_QT_WINDOWS:-}" "$src/../shared/windows" "${PELLWIN_QT_CACHE:-$HOME/.cache/pellwin-qt-windows}"; do
    [ -n "$c" ] || continue
    [ -d "$c" ] && c="$c/$archive_name"
    if [ -f "$c" ]; then
      echo "$c"
      return 0
    fi
  done
  return 1
}
if [ "${1:-}" = --sdk ]; then
  find_archive
  exit
fi
if ! archive="$(find_archive)"; then
  echo "No $archive_name: set PELLWIN_QT_WINDOWS, put it in ../shared/windows," >&2
  echo "or make it with scripts/build-qt-windows.sh CACHE_DIR." >&2
  exit 1
fi

out="${1:-$src/build-windows}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
jobs="${JOBS:-$(nproc)}"

# The cross compiler, GoogleTest's sources, Ninja, the host's moc/rcc/uic
# (qt6-base-dev-tools, through deps.sh's qt6-base-dev) and zip.
"$src/scripts/deps.sh" g++-mingw-w64-x86-64-posix googletest ninja-build zip

# The SDK, unpacked once per archive.
sdk="$out/sdk"
stamp="$(stat -c '%s %Y' "$archive") $archive"
if [ "$(cat "$sdk/.archive" 2>/dev/null)" != "$stamp" ]; then
  echo "Unpacking $archive"
  rm -rf "$sdk"
  mkdir -p "$sdk"
  tar xJf "$archive" -C "$sdk"
  echo "$stamp" >"$sdk/.archive"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -O2 as the Linux build; the programs have no debug information.
cmake -G Ninja -S "$src" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$sdk/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr \
  -DCMAKE_PREFIX_PATH="$sdk/qcustomplot-mingw" \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$sdk/qcustomplot-mingw" \
  -DPELLWIN_BUILD_TESTS=ON -DPELLWIN_WERROR="${PELLWIN_WERROR:-ON}" "${launcher[@]}" >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out/build" -j"$jobs" --target pellwin pellwin-cli core_tests cli_tests pellwin_smoke

version="$(sed -n 's/^project(Pellwin VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
name="pellwin-$version-win64"
pkg="$out/$name"
bin="$out/build/bin"
gcc_dlls=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
rm -rf "$pkg"
mkdir -p "$pkg/platforms" "$pkg/styles" "$pkg/imageformats" "$pkg/samples"
cp "$bin/pellwin.exe" "$bin/pellwin-cli.exe" "$pkg/"
x86_64-w64-mingw32-strip "$pkg/pellwin.exe" "$pkg/pellwin-cli.exe"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
  cp "$sdk/qt6-mingw/bin/$dll.dll" "$pkg/"
done
cp "$sdk/qcustomplot-mingw/bin/libQCustomPlotQt6.dll" "$pkg/"
cp "$gcc_dlls/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$pkg/"
# Debian's libstdc++-6.dll carries its debug information (24 MB; 2 without).
x86_64-w64-mingw32-strip --strip-debug -o "$pkg/libstdc++-6.dll" "$gcc_dlls/libstdc++-6.dll"
# windows for the desktop program, minimal for pellwin-cli's pictures.
cp "$sdk/qt6-mingw/plugins/platforms/qwindows.dll" "$sdk/qt6-mingw/plugins/platforms/qminimal.dll" "$pkg/platforms/"
cp "$sdk/qt6-mingw/plugins/styles/"*.dll "$pkg/styles/"
cp "$sdk/qt6-mingw/plugins/imageformats/"*.dll "$pkg/imageformats/"
cp "$src/samples/rudcoefx" "$pkg/"
cp "$src/samples/"*.wod "$pkg/samples/"
cp "$src/samples/README.md" "$pkg/samples/README.samples.md"
cp "$src/docs/PellwinGuide.html" "$pkg/"
# The pictures the guide shows, beside it as in the Linux install.
mkdir -p "$pkg/screenshots"
grep -o 'src="screenshots/[^"]*"' "$src/docs/PellwinGuide.html" | sed 's/^src="screenshots\///; s/"$//' | sort -u |
  while read -r picture; do cp "$src/docs/screenshots/$picture" "$pkg/screenshots/"; done
sed 's/$/\r/' "$src/LICENSE" >"$pkg/LICENSE.txt"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$src/packaging/windows/README-Windows.txt" >"$pkg/README-Windows.txt"

# Every DLL a program or plugin of the package loads is in it or is part of
# Windows (MinGW has an import library for those).
missing=0
for f in "$pkg"/*.exe "$pkg"/*.dll "$pkg"/*/*.dll; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
    base="$(echo "${dll%.*}" | tr 'A-Z' 'a-z')"
    if [ -e "$pkg/$dll" ] || [[ "$base" == api-ms-win-* ]] || [ -e "/usr/x86_64-w64-mingw32/lib/lib$base.a" ]; then
      continue
    fi
    echo "$(basename "$f") needs $dll, which is not in the package" >&2
    missing=1
  done
done
[ "$missing" -eq 0 ] || exit 1

(cd "$out" && rm -f "$name.zip" && zip -qr -X "$name.zip" "$name")
echo "Wrote $out/$name.zip ($(du -h "$out/$name.zip" | cut -f1))"

if command -v makensis >/dev/null; then
  makensis -V2 -DVERSION="$version" -DSOURCE="$pkg" -DOUTFILE="$out/$name-setup.exe" \
    -DICON="$src/packaging/pellwin.ico" \
    "$src/packaging/windows/pellwin.nsi" >"$out/nsis.log" || { cat "$out/nsis.log"; exit 1; }
  echo "Wrote $out/$name-setup.exe"
fi

# The test programs beside a copy of the package, for scripts/test-windows.sh.
rm -rf "$out/tests-win64"
cp -al "$pkg" "$out/tests-win64"
cp "$bin/core_tests.exe" "$bin/cli_tests.exe" "$bin/pellwin_smoke.exe" "$out/tests-win64/"
