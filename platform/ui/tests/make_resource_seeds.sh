#!/bin/sh
# Writes the resource reader's fuzz seeds into <folder>: the resource directories rcc compiles
# from the tree's own scripts of dialogs, menus, accelerators, bitmaps, icons and strings, as raw blobs.
# Usage: make_resource_seeds.sh <rcc> <folder>
set -eu
RCC=$1
OUT=$2
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
# The cursor a script names is made at build time, as the build makes it beside its module.
/usr/bin/python3 "$ROOT/platform/ui/tests/make_cursor_fixture.py" "$WORK/fixture_arrow.cur"
for script in platform/ui/tests/resource_module.rc platform/ui/tests/resource_program.rc \
              platform/hosts/dialogpng/tests/dialog_fixture.rc driver/common/tests/ddd_strings.rc \
              platform/ui/tests/frames_program.rc; do
  name=$(basename "$script" .rc)
  "$RCC" -I "$ROOT/platform/ui/include" -I "$ROOT/platform/base/include" -I "$(dirname "$ROOT/$script")" -I "$WORK" \
    -o "$WORK/$name.cpp" "$ROOT/$script"
  # The generated source's byte list, back to bytes.
  /usr/bin/python3 - "$WORK/$name.cpp" "$OUT/seed_$name" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
body = text[text.index("{") + 1:text.rindex("}")]
open(sys.argv[2], "wb").write(bytes(int(v, 16) for v in re.findall(r"0x([0-9a-f]{2})", body)))
PY
done
