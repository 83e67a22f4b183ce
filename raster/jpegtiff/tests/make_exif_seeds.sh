#!/bin/sh
# Makes the seed inputs of the Exif probe fuzzer (exif_fuzz_corpus/) with outside tools: exiftool's
# Exif in small cjpeg JPEGs (with and without JFIF, with a thumbnail, GPS and interoperability)
# and in libtiff TIFFs, and the bare TIFF structure of one Exif segment, which the fuzzer also
# reads as the Exif segment of its own JPEG. Crashers the fuzzer finds are kept beside them.
set -eu
out=$(cd "$(dirname "$0")" && pwd)/exif_fuzz_corpus
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 -c "
import sys
def ppm(path, w, h, seed):
    open(path, 'wb').write(b'P6 %d %d 255\n' % (w, h) + bytes((x * 7 + y * 5 + c * seed) % 256 for y in range(h) for x in range(w) for c in range(3)))
ppm(sys.argv[1] + '/main.ppm', 16, 8, 40)
ppm(sys.argv[1] + '/thumb.ppm', 24, 16, 70)
" "$tmp"
cjpeg -quality 60 "$tmp/main.ppm" > "$tmp/main.jpg"
cjpeg -quality 40 -grayscale "$tmp/thumb.ppm" > "$tmp/thumb.jpg"
tags="-Make=Corvane -Model=Cam -DateTimeOriginal=2024:05:06\ 07:08:09 -ExposureTime=1/125 -FNumber=2.8 -ISO=200"
tags="$tags -FocalLength=35 -ExposureCompensation=-0.7 -ExifIFD:Flash#=16 -XResolution=240 -YResolution=240"
tags="$tags -SubjectDistance=3.5 -UserComment=seed"
cp "$tmp/main.jpg" "$out/seed_exif.jpg"
eval exiftool -q -overwrite_original -JFIF:all= $tags -GPSLatitude=48.1 -GPSLatitudeRef=N -InteropIndex=R98 \
  "'-ThumbnailImage<=$tmp/thumb.jpg'" "$out/seed_exif.jpg"
cp "$tmp/main.jpg" "$out/seed_jfif_exif.jpg"
eval exiftool -q -overwrite_original $tags "$out/seed_jfif_exif.jpg"
ppm2tiff "$tmp/main.ppm" "$out/seed_exif.tif"
eval exiftool -q -overwrite_original $tags -GPSLatitude=48.1 -GPSLatitudeRef=N "$out/seed_exif.tif"
# The TIFF structure of the JPEG seed's Exif segment.
/usr/bin/python3 -c "
import sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'Exif\0\0')
n = (d[i - 2] << 8) | d[i - 1]
open(sys.argv[2], 'wb').write(d[i + 6:i - 2 + n])
" "$out/seed_exif.jpg" "$out/seed_structure.tiff"
