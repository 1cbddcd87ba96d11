#!/usr/bin/env bash
# Makes the Qt SDK for the Windows build, qt6.4.2-mingw-w64.tar.xz, from
# Debian's own source packages qt6-base and qcustomplot, cross-compiled with
# cmake/mingw-w64.cmake: Qt Core, Gui, Widgets and PrintSupport with the
# windows and minimal platform plugins, the Windows style and the GIF, ICO
# and JPEG image formats (PNG is built in); QCustomPlot 2.1 on top.
#
# Usage: scripts/build-qt-windows.sh CACHE_DIR
#
# CACHE_DIR receives the archive (and keeps the sources and the build, so a
# second run only repacks). scripts/build-windows.sh finds the archive there
# when PELLWIN_QT_CACHE names CACHE_DIR (its default is
# ~/.cache/pellwin-qt-windows). About an hour on 2 cores; CI never runs it.
# Needs root (or the packages installed) and the Debian archive of the
# system's own apt sources, from which the sources are fetched.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 CACHE_DIR" >&2
  exit 2
fi
src="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1"
cache="$(cd "$1" && pwd)"
jobs="${JOBS:-$(nproc)}"
toolchain="$src/cmake/mingw-w64.cmake"
archive="$cache/qt6.4.2-mingw-w64.tar.xz"

"$src/scripts/deps.sh" g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils qt6-base-dev-tools

# The sources, with a deb-src entry of their own that points at the Debian
# archive the system already uses.
fetch_sources() {
  local apt="$cache/apt" mirror
  mirror="$(sed -n 's/^URIs: *\(http[^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)"
  [ -n "$mirror" ] || mirror="$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)"
  if [ -z "$mirror" ]; then
    echo "No Debian archive found in apt's sources." >&2
    exit 1
  fi
  mkdir -p "$apt/lists/partial" "$cache/sources"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" >"$apt/src.sources"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt" -o Dir::State::Lists="$apt/lists")
  apt-get "${opts[@]}" update
  (cd "$cache/sources" && apt-get "${opts[@]}" source qt6-base qcustomplot)
}
qt_src="$(ls -d "$cache"/sources/qt6-base-6.4.2*/ 2>/dev/null | head -1 || true)"
qcp_src="$(ls -d "$cache"/sources/qcustomplot-2.1.0*/ 2>/dev/null | head -1 || true)"
if [ -z "$qt_src" ] || [ -z "$qcp_src" ]; then
  fetch_sources
  qt_src="$(ls -d "$cache"/sources/qt6-base-6.4.2*/ | head -1)"
  qcp_src="$(ls -d "$cache"/sources/qcustomplot-2.1.0*/ | head -1)"
fi

prefix="$cache/prefix"
rm -rf "$prefix"
# Direct2D stays on: PrintSupport needs the DirectWrite font engine, which is
# compiled only with it. The repacked source has no tablet library.
cmake -G Ninja -S "$qt_src" -B "$cache/build-qt" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix/qt6-mingw" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_pkg_config=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON \
  -DFEATURE_png=ON -DFEATURE_jpeg=ON \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_icu=OFF -DFEATURE_androiddeployqt=OFF
ninja -C "$cache/build-qt" -j"$jobs"
ninja -C "$cache/build-qt" install

"$prefix/qt6-mingw/bin/qt-cmake" -G Ninja -S "$qcp_src" -B "$cache/build-qcp" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr \
  -DCMAKE_BUILD_TYPE=Release -DUSE_QT_VERSION=6 -DCMAKE_INSTALL_PREFIX="$prefix/qcustomplot-mingw"
cmake --build "$cache/build-qcp" -j"$jobs"
cmake --install "$cache/build-qcp"

find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
tar cJf "$archive" -C "$prefix" qt6-mingw qcustomplot-mingw
echo "Wrote $archive; scripts/build-windows.sh finds it with PELLWIN_QT_CACHE=$cache"
