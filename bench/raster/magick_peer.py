# ImageMagick 6 (libMagickCore-6.Q16, as the imagemagick package installs it) called through
# ctypes, for the peer runners: an image made from a numpy array's bytes and resized into a new
# image, which is destroyed, so each timed call is the library's resize alone. One thread and
# the pixel cache in memory, as the command line's -limit options gave it.
import ctypes
import os

for _name, _value in (("MAGICK_THREAD_LIMIT", "1"), ("OMP_NUM_THREADS", "1"), ("MAGICK_MEMORY_LIMIT", "4GiB"),
                      ("MAGICK_MAP_LIMIT", "8GiB"), ("MAGICK_AREA_LIMIT", "4GP")):
    os.environ.setdefault(_name, _value)

_vp = ctypes.c_void_p
_lib = ctypes.CDLL("libMagickCore-6.Q16.so.6")
_lib.MagickCoreGenesis.argtypes = [ctypes.c_char_p, ctypes.c_int]
_lib.MagickCoreGenesis(None, 0)
_lib.AcquireExceptionInfo.restype = _vp
_lib.ConstituteImage.restype = _vp
_lib.ConstituteImage.argtypes = [ctypes.c_size_t, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_int, _vp, _vp]
_lib.ResizeImage.restype = _vp
_lib.ResizeImage.argtypes = [_vp, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_int, ctypes.c_double, _vp]
_lib.DestroyImage.restype = _vp
_lib.DestroyImage.argtypes = [_vp]
_lib.SetImageArtifact.argtypes = [_vp, ctypes.c_char_p, ctypes.c_char_p]
_lib.ExportImagePixels.argtypes = [_vp, ctypes.c_ssize_t, ctypes.c_ssize_t, ctypes.c_size_t, ctypes.c_size_t,
                                   ctypes.c_char_p, ctypes.c_int, _vp, _vp]

CHAR_PIXEL = 1  # StorageType
CUBIC_FILTER = 10  # FilterTypes
_exception = _vp(_lib.AcquireExceptionInfo())


class Image:
    """An ImageMagick image of a C-contiguous uint8 array of shape (h, w) (gray) or (h, w, 3)."""

    def __init__(self, array, artifacts=()):
        h, w = array.shape[:2]
        self.map = b"I" if array.ndim == 2 else b"RGB"
        self.handle = _vp(_lib.ConstituteImage(w, h, self.map, CHAR_PIXEL, array.ctypes.data, _exception))
        if not self.handle:
            raise RuntimeError("ConstituteImage failed")
        for key, value in artifacts:
            _lib.SetImageArtifact(self.handle, key, value)

    def close(self):
        """Gives the image's pixels back: every image held counts against the memory limit, past
        which ImageMagick keeps pixels on disk."""
        if self.handle:
            _lib.DestroyImage(self.handle)
            self.handle = None

    def resize(self, width, height, filter_type, keep=False):
        """The image resized; its pixels as an array when keep, else discarded."""
        out = _vp(_lib.ResizeImage(self.handle, width, height, filter_type, 1.0, _exception))
        if not out:
            raise RuntimeError("ResizeImage failed")
        pixels = None
        if keep:
            import numpy as np

            pixels = np.empty((height, width) if self.map == b"I" else (height, width, 3), np.uint8)
            _lib.ExportImagePixels(out, 0, 0, width, height, self.map, CHAR_PIXEL, pixels.ctypes.data, _exception)
        _lib.DestroyImage(out)
        return pixels


def keys_cubic(array):
    """An image whose Cubic filter has b = 0 and c = 1, as -define filter:b=0 -define filter:c=1 give."""
    return Image(array, ((b"filter:b", b"0"), (b"filter:c", b"1")))
