#!/usr/bin/env bash
# The committed sample files are exactly what scripts/make_samples.py writes
# (the script also reads every file back and checks it), so the samples and
# their generator cannot drift apart.
# Usage: check_samples.sh PYTHON SOURCE_DIR
set -euo pipefail
python=${1:?usage: check_samples.sh PYTHON SOURCE_DIR}
src=${2:?usage: check_samples.sh PYTHON SOURCE_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$python" "$src/scripts/make_samples.py" "$out" >/dev/null
status=0
for f in "$out"/*; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$src/samples/$name"; then
    echo "FAIL: samples/$name differs from what scripts/make_samples.py writes; run it and commit the result" >&2
    status=1
  fi
done
exit $status
