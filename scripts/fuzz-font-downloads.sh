#!/bin/sh
# Fuzzes the downloaded fonts (TrueType reading, vertical forms, headers and glyphs sent as
# outlines) and the device-font metrics for a bounded time, seeded with the DejaVu fonts, the
# fontTools-made fixtures (composites among them, self-referencing ones too) and the kept
# crashers. Usage: scripts/fuzz-font-downloads.sh [seconds] [build dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SEEDS=$(mktemp -d)
trap 'rm -rf "$SEEDS"' EXIT
/usr/bin/python3 "$ROOT/driver/render/tests/fonts/make_fonts.py" "$SEEDS/made" >/dev/null
rm -f "$SEEDS/made/manifest.txt"
FUZZ_MORE_SEEDS="$SEEDS/made /usr/share/fonts/truetype/dejavu" \
  "$ROOT/scripts/fuzz-run.sh" download_fonts_fuzz driver/render/tests/fonts/crashers 1048576 "$@"
