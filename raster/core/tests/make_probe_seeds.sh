#!/bin/sh
# Makes the seed inputs of the probe fuzzer (probe_fuzz_corpus/) with outside tools: small
# files of every format the probe reads. Crashers the fuzzer finds are kept beside them.
set -eu
out=$(cd "$(dirname "$0")" && pwd)/probe_fuzz_corpus
mkdir -p "$out"
im="/usr/bin/convert -size 9x5 gradient:red-blue"
$im -type truecolor BMP3:"$out/seed_rgb24.bmp"
$im -colors 12 -type palette -compress rle BMP3:"$out/seed_rle8.bmp"
$im -colors 12 -type palette BMP2:"$out/seed_core.bmp"
$im -colors 12 -interlace GIF "$out/seed_interlaced.gif"
$im -colors 12 -comment seed "$out/seed_comment.gif"
$im -depth 16 -alpha set "$out/seed_rgba16.png"
$im -colors 5 -depth 8 ppm:- | pnmtorast 2>/dev/null > "$out/seed_encoded.ras"
$im -type truecolor SUN:"$out/seed_rgb.ras"
/usr/bin/python3 -c "import sys; from PIL import Image; Image.new('P',(9,5)).save(sys.argv[1], 'GIF')" "$out/seed_pil.gif"
