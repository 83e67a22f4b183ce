#!/bin/sh
# Writes the fuzz seeds of the JBIG readers (jbig_fuzz_corpus: a selector byte, then a jbigkit
# T.85 stream; bit 0 of the selector picks the T.43 reader) and the CALS and EDMICS seeds of the
# format probe (../../core/tests/probe_fuzz_corpus). The T.43 seeds, written by our own T.43
# writer, are kept as they are. Needs jbigkit-bin and ImageMagick.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
JBIG="$HERE/jbig_fuzz_corpus"
PROBE="$HERE/../../core/tests/probe_fuzz_corpus"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$JBIG"
convert -size 97x41 xc:white -fill black -draw "circle 40,20 40,5" -draw "line 0,40 96,0" "$TMP/a.pbm"
convert -size 64x24 gradient: -ordered-dither o4x4 "$TMP/d.pbm"
seed() {  # name, selector, tool and options
  name=$1; sel=$2; shift 2
  "$@" "$TMP/in.pbm" "$TMP/out.jbg"
  { printf "$sel"; cat "$TMP/out.jbg"; } > "$JBIG/$name"
}
cp "$TMP/a.pbm" "$TMP/in.pbm"
seed seed_t85_plain '\376' pbmtojbg85 -p 0
seed seed_t85_tpbon '\376' pbmtojbg85 -p 8 -s 8
seed seed_t85_lrltwo '\376' pbmtojbg85 -p 72 -s 16
seed seed_t85_newlen '\376' pbmtojbg85 -Y 60 30 -p 8 -s 8
seed seed_t85_comment '\376' pbmtojbg85 -C seed -p 8
cp "$TMP/d.pbm" "$TMP/in.pbm"
seed seed_t85_atmove '\376' pbmtojbg -q -s 4 -m 16 -p 8
seed seed_t85_sdrst '\376' pbmtojbg -q -r -s 4 -p 8
convert "$TMP/a.pbm" "$TMP/a.cal"
cp "$TMP/a.cal" "$PROBE/seed_imagemagick.cal"
# EDMICS run-length headers of both forms.
{ printf 'Sane\000\051\000\141'; head -c 262 /dev/zero; printf '\000\310'; head -c 252 /dev/zero; } > "$PROBE/seed_edmics_sane.rlc"
{ printf 'RLC\000\000\000\000\007\000\051\000\141\000\000\000\310\000\000\000\001'; head -c 8 /dev/zero; printf '\000\000\000\011'; } > "$PROBE/seed_edmics_rlc.rlc"
# A T.43 gray image: jbigkit's eight Gray-coded planes of a PGM inside the T.43 segments.
convert -size 40x30 gradient: -depth 8 "$TMP/g.pgm"
pbmtojbg -q -s 8 "$TMP/g.pgm" "$TMP/g.jbg"
{ printf '\377\377\250\377\341\000\022G3FAX\000\007\315\000\310\000\040\010\000\000\000'
  printf '\377\341\000\010G3FAX\377'; cat "$TMP/g.jbg"; printf '\377\251'; } > "$JBIG/seed_t43_gray"
# An EDMICS MMR header (records -1, -2, -3) before a little T.6 data.
/usr/bin/python3 - "$PROBE/seed_edmics.mmr" <<'PY'
import struct, sys
r1 = bytearray(132); r1[0:4] = struct.pack('>hh', -1, 1); r1[44:46] = struct.pack('>h', 1); r1[48:52] = struct.pack('>i', 132)
r2 = bytearray(476); r2[0:4] = struct.pack('>hh', -2, 1); r2[468:472] = struct.pack('>i', 476)
r3 = bytearray(132); r3[0:4] = struct.pack('>hh', -3, 1); r3[6:8] = struct.pack('>h', 200); r3[10:12] = struct.pack('>h', 2)
r3[112:116] = struct.pack('>i', 132); r3[124:132] = struct.pack('>ii', 30, 40)
open(sys.argv[1], 'wb').write(bytes(r1 + r2 + r3) + bytes([0x00, 0x10, 0x01]))
PY
