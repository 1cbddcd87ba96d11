#!/usr/bin/env bash
# Makes packaging/pellwin.ico, the Windows program's icon, from
# packaging/pellwin.svg: PNG pictures of 16, 24, 32, 48, 64 and 256 pixels
# drawn by rsvg-convert (Debian: librsvg2-bin) in one .ico file. Run it after
# a change to the SVG icon and commit the result; the build only reads it.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do
  rsvg-convert -w "$s" -h "$s" -o "$work/$s.png" packaging/pellwin.svg
done
python3 - "$work" packaging/pellwin.ico "${sizes[@]}" <<'PY'
import struct, sys
work, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
entries = b""
for s, data in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(images))
PY
echo "wrote packaging/pellwin.ico"
