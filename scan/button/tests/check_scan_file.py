#!/usr/bin/python3
"""Outside checks of a scan file against the pages it should hold, sharing no code with the
writer: the readers are djpeg, exiftool, identify, tiffinfo, qpdf, pdfinfo, pdfimages, pdftoppm,
python3-pil and the Pagefolio reader pfl_check.py.

  check_scan_file.py DPI FILE PAGE...

PAGE is RAW:W:H:C for W x H tight 8-bit samples of C channels (1 gray, 3 red first; a bilevel
page is gray 0 and 255), top row first, optionally followed by ":bw" for a bilevel page; or a
BMP file of the page (gray when it holds no colours), followed by ":bw" for a bilevel one. The kind
of FILE is its extension (jpg and bmp hold one page, tif, pdf and pfl all of them). Prints "ok",
else one line per fault.
"""
import io
import math
import os
import re
import shutil
import subprocess
import sys

import numpy
from PIL import Image

PFL_CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'raster', 'pdfmrc', 'tests',
                         'pfl_check.py')
PSNR_FLOOR = 30.0


def load_page(spec):
    if spec.lower().endswith('.bmp') or spec.lower().endswith('.bmp:bw'):
        # A page written as BMP stands for its pixels.
        path, bw = (spec[:-3], True) if spec.lower().endswith(':bw') else (spec, False)
        with Image.open(path) as image:
            pixels = numpy.asarray(image.convert('L' if image.mode in ('1', 'L', 'P') and bw or image.mode == 'L'
                                                 else 'RGB'))
        return (pixels[:, :, None] if pixels.ndim == 2 else pixels), bw
    parts = spec.split(':')
    path, w, h, c = parts[0], int(parts[1]), int(parts[2]), int(parts[3])
    pixels = numpy.fromfile(path, numpy.uint8).reshape(h, w, c)
    return pixels, len(parts) > 4 and parts[4] == 'bw'


def run(args, binary=False):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout if binary else done.stdout.decode('latin-1'), done.stderr.decode('latin-1')


def as_model(image, channels):
    if channels == 1:
        return numpy.asarray(image.convert('L'))[:, :, None]
    return numpy.asarray(image.convert('RGB'))


def psnr(a, b):
    """The lowest PSNR of the channels, in dB."""
    if a.shape != b.shape:
        return -1.0
    worst = math.inf
    for c in range(a.shape[2]):
        mse = numpy.mean((a[:, :, c].astype(numpy.float64) - b[:, :, c].astype(numpy.float64)) ** 2)
        worst = min(worst, math.inf if mse == 0 else 10 * math.log10(255.0 ** 2 / mse))
    return worst


def check_close(faults, what, got, want):
    value = psnr(got, want)
    if value < PSNR_FLOOR:
        faults.append('%s: %s from the model (PSNR %.1f dB, shape %s against %s)' %
                      (what, 'too far' if value >= 0 else 'another size', value, got.shape, want.shape))


def check_exact(faults, what, got, want):
    if got.shape != want.shape:
        faults.append('%s: size %s, the model %s' % (what, got.shape, want.shape))
    elif not numpy.array_equal(got, want):
        faults.append('%s: %d samples differ from the model' % (what, int(numpy.count_nonzero(got != want))))


def check_jpeg(faults, path, dpi, pages):
    want, _ = pages[0]
    rc, out, err = run(['djpeg', '-pnm', path], binary=True)
    if rc != 0:
        faults.append('djpeg: ' + err.strip())
    else:
        check_close(faults, 'djpeg', as_model(Image.open(io.BytesIO(out)), want.shape[2]), want)
    with Image.open(path) as image:
        check_close(faults, 'pil', as_model(image, want.shape[2]), want)
    rc, out, _ = run(['exiftool', '-validate', '-warning', '-a', '-XResolution', '-YResolution', '-ResolutionUnit',
                      '-s', '-s', '-s', path])
    lines = out.split('\n')
    if not out.startswith('OK\n'):
        faults.append('exiftool -validate: ' + ' / '.join(l for l in lines if l))
    if lines[1:4] != [str(dpi), str(dpi), 'inches']:
        faults.append('exiftool densities: %s, not %d' % (lines[1:4], dpi))
    rc, out, _ = run(['identify', '-verbose', path])
    sampling = re.search(r'sampling-factor: (\S+)', out)
    expected = '1x1,1x1,1x1' if want.shape[2] == 3 else '1x1'
    if not sampling or sampling.group(1) != expected:
        faults.append('identify: sampling %s, not %s' % (sampling.group(1) if sampling else 'none', expected))


def check_bmp(faults, path, dpi, pages):
    want, _ = pages[0]
    with Image.open(path) as image:
        check_exact(faults, 'pil', as_model(image, want.shape[2]), want)
        got = image.info.get('dpi', (0, 0))
        if [round(v) for v in got] != [dpi, dpi]:
            faults.append('pil: resolution %s, not %d' % (got, dpi))


def check_tiff(faults, path, dpi, pages):
    with open(path, 'rb') as f:
        if f.read(2) != b'II':
            faults.append('tiff: not little-endian (II)')
    rc, out, err = run(['tiffinfo', path])
    directories = out.count('TIFF Directory')
    if rc != 0 or directories != len(pages):
        faults.append('tiffinfo: %d directories, not %d %s' % (directories, len(pages), err.strip()))
    # Strips of as many rows as the resolution: a page of fewer rows is one strip.
    for strip, (want, _) in zip(re.findall(r'Rows/Strip: (\d+)', out), pages):
        if int(strip) != min(dpi, want.shape[0]):
            faults.append('tiffinfo: Rows/Strip %s, not %d' % (strip, min(dpi, want.shape[0])))
    for resolution in re.findall(r'Resolution: ([^\n]*)', out):
        if resolution.strip() != '%d, %d pixels/inch' % (dpi, dpi):
            faults.append('tiffinfo: Resolution %s' % resolution.strip())
    with Image.open(path) as image:
        for n, (want, _) in enumerate(pages):
            try:
                image.seek(n)
            except EOFError:
                faults.append('pil: no page %d' % (n + 1))
                break
            check_exact(faults, 'pil page %d' % (n + 1), as_model(image, want.shape[2]), want)


def check_pdf(faults, path, dpi, pages, folder):
    rc, out, err = run(['qpdf', '--check', path])
    if rc != 0:
        faults.append('qpdf --check: ' + (out + err).strip().replace('\n', ' / '))
    rc, out, _ = run(['pdfinfo', path])
    creator = re.search(r'^Creator:\s*(.*)$', out, re.M)
    if not creator or not creator.group(1).endswith(' - Corvane M714e Scanner'):
        faults.append('pdfinfo: Creator %s' % (creator.group(1) if creator else 'missing'))
    rc, out, _ = run(['pdfimages', '-list', path])
    rows = [l.split() for l in out.split('\n')[2:] if l.strip()]
    if len(rows) != len(pages):
        faults.append('pdfimages -list: %d images, not %d' % (len(rows), len(pages)))
    for n, ((want, bw), row) in enumerate(zip(pages, rows)):
        # page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        encoding, bpc, ppi = row[8], row[7], (row[12], row[13])
        if (encoding, bpc) != (('image', '1') if bw else ('jpeg', '8')):
            faults.append('pdfimages page %d: %s at %s bits' % (n + 1, encoding, bpc))
        if ppi != (str(dpi), str(dpi)):
            faults.append('pdfimages page %d: %s ppi' % (n + 1, ppi))
    prefix = os.path.join(folder, 'pdf')
    for n, (want, bw) in enumerate(pages):
        if bw:
            run(['pdfimages', '-png', '-f', str(n + 1), '-l', str(n + 1), path, prefix])
            extracted = sorted(f for f in os.listdir(folder) if f.startswith('pdf-') and f.endswith('.png'))
            if not extracted:
                faults.append('pdfimages page %d: nothing extracted' % (n + 1))
                continue
            with Image.open(os.path.join(folder, extracted[0])) as image:
                check_exact(faults, 'pdfimages page %d' % (n + 1), as_model(image, 1), want)
            for f in extracted:
                os.remove(os.path.join(folder, f))
        else:
            # Poppler resamples an image drawn at its own resolution, but replicates its pixels
            # at four times it: the page is rendered so, in windows of its corner and its middle,
            # and each pixel's centre sample is compared.
            h, w = want.shape[0], want.shape[1]
            for x, y, ww, hh in ((0, 0, min(w, 640), min(h, 640)),
                                 (max(0, w // 2 - 200), max(0, h // 2 - 200), min(w, 400), min(h, 400))):
                run(['pdftoppm', '-r', str(4 * dpi), '-f', str(n + 1), '-l', str(n + 1), '-x', str(4 * x), '-y',
                     str(4 * y), '-W', str(4 * ww), '-H', str(4 * hh), '-singlefile', '-png', path, prefix])
                with Image.open(prefix + '.png') as image:
                    got = as_model(image, want.shape[2])[2::4, 2::4][:hh, :ww]
                check_close(faults, 'pdftoppm page %d at %d,%d' % (n + 1, x, y), got, want[y:y + hh, x:x + ww])
                os.remove(prefix + '.png')


def check_pfl(faults, path, pages, folder):
    # The reader leaves its work files beside the document: a copy of it is read.
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copyfile(path, copy)
    rc, out, err = run(['/usr/bin/python3', PFL_CHECK, 'file', copy])
    lines = [l for l in out.split('\n') if l.strip()]
    if rc != 0 or not lines or lines[-1] != 'ok':
        faults.append('pfl_check: ' + ' / '.join(lines) + err.strip())
    elif len(lines) - 1 != len(pages):
        faults.append('pfl_check: %d pages, not %d' % (len(lines) - 1, len(pages)))


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    dpi, path = int(argv[1]), argv[2]
    pages = [load_page(spec) for spec in argv[3:]]
    faults = []
    kind = path.rsplit('.', 1)[-1].lower()
    folder = os.path.join(os.path.dirname(os.path.abspath(path)), '.check-%d' % os.getpid())
    os.makedirs(folder, exist_ok=True)
    try:
        if kind == 'jpg':
            check_jpeg(faults, path, dpi, pages)
        elif kind == 'bmp':
            check_bmp(faults, path, dpi, pages)
        elif kind == 'tif':
            check_tiff(faults, path, dpi, pages)
        elif kind == 'pdf':
            check_pdf(faults, path, dpi, pages, folder)
        elif kind == 'pfl':
            check_pfl(faults, path, pages, folder)
        else:
            faults.append('no check for ' + kind)
    except Exception as e:  # a reader that cannot open the file is a fault of the file
        faults.append('%s: %s' % (type(e).__name__, e))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print('\n'.join(faults) if faults else 'ok')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
