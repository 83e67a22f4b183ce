# libvips (libvips42, as libvips-tools installs it) called through ctypes, for the peer runners:
# an image over a numpy array's memory, one operation, and its output written whole into
# memory, so each timed call does all the work. One worker thread and no operation cache, so
# every call computes anew on the one core ours uses.
import ctypes
import os

os.environ.setdefault("VIPS_CONCURRENCY", "1")

_vp = ctypes.c_void_p
_lib = ctypes.CDLL("libvips.so.42")
_gobject = ctypes.CDLL("libgobject-2.0.so.0")
if _lib.vips_init(b"m714e-peer") != 0:
    raise RuntimeError("vips_init failed")
_lib.vips_cache_set_max(0)
_lib.vips_concurrency_set(1)
_lib.vips_image_new_from_memory.restype = _vp
_lib.vips_image_new_from_memory.argtypes = [_vp, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
_lib.vips_image_write_to_memory.restype = _vp
_lib.vips_image_write_to_memory.argtypes = [_vp, ctypes.POINTER(ctypes.c_size_t)]
_lib.vips_image_new_matrix_from_array.restype = _vp
_lib.vips_image_new_matrix_from_array.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_double), ctypes.c_int]
_lib.vips_image_set_double.argtypes = [_vp, ctypes.c_char_p, ctypes.c_double]
_lib.g_free.argtypes = [_vp]
_gobject.g_object_unref.argtypes = [_vp]

UCHAR = 0  # VIPS_FORMAT_UCHAR
ANGLE_D90, ANGLE_D270 = 1, 3  # VipsAngle
PRECISION_INTEGER = 0  # VipsPrecision
KERNEL_CUBIC = 2  # VipsKernel


class Image:
    """A vips image over a C-contiguous uint8 array of shape (h, w) or (h, w, bands)."""

    def __init__(self, array):
        self.array = array  # kept alive: vips reads its memory
        h, w = array.shape[:2]
        bands = 1 if array.ndim == 2 else array.shape[2]
        self.handle = _lib.vips_image_new_from_memory(array.ctypes.data, array.nbytes, w, h, bands, UCHAR)
        if not self.handle:
            raise RuntimeError("vips_image_new_from_memory failed")

    def run(self, operation, *args):
        """Runs vips_<operation>(in, &out, args..., NULL) and writes the result into memory."""
        return self.chain((operation, *args))

    def chain(self, *steps):
        """Runs the (operation, args...) steps one on the result of the other, as one pipeline
        written whole into memory at the end."""
        made = []
        current = _vp(self.handle)
        try:
            for operation, *args in steps:
                out = _vp()
                if getattr(_lib, "vips_" + operation)(current, ctypes.byref(out), *args, None) != 0:
                    raise RuntimeError("vips_" + operation + " failed")
                made.append(out)
                current = out
            size = ctypes.c_size_t()
            buf = _lib.vips_image_write_to_memory(current, ctypes.byref(size))
        finally:
            for image in made:
                _gobject.g_object_unref(image)
        if not buf:
            raise RuntimeError("vips_image_write_to_memory failed")
        _lib.g_free(buf)
        return size.value


def matrix(rows, scale):
    """An integer convolution mask of the given rows, divided by scale."""
    values = [float(v) for row in rows for v in row]
    m = _lib.vips_image_new_matrix_from_array(len(rows[0]), len(rows), (ctypes.c_double * len(values))(*values), len(values))
    _lib.vips_image_set_double(m, b"scale", float(scale))
    return _vp(m)


def rot(image, angle):
    return image.run("rot", ctypes.c_int(angle))


def shrink(image, factor):
    return image.run("shrink", ctypes.c_double(factor), ctypes.c_double(factor))


def conv(image, mask):
    return image.run("conv", mask, b"precision", ctypes.c_int(PRECISION_INTEGER))


def conv_maplut(image, mask, table):
    """conv as above, then maplut through table (an Image of 256 x 1)."""
    return image.chain(("conv", mask, b"precision", ctypes.c_int(PRECISION_INTEGER)), ("maplut", _vp(table.handle)))


def resize(image, scale, vscale, kernel):
    return image.run("resize", ctypes.c_double(scale), b"vscale", ctypes.c_double(vscale), b"kernel", ctypes.c_int(kernel))
