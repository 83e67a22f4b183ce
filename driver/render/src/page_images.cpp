// The page's held images. Only the two ends of the list are ever taken off (the writer takes
// the head, a failed hold takes back the tail it just added), so a node in the middle is never
// unlinked: a refused removal leaves the list as it was.
#include "page_images.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "clarix_color.h"
#include "drvpdev.h"
#include "drvtrace.h"
#include "image_draw.h"
#include "image_rotate.h"
#include "image_rows.h"
#include "module_paths.h"
#include "raster_codec.h"
#include "xl_ops.h"

namespace {

constexpr DWORD kRotateAbove = 64;
constexpr DWORD kCompressionJpegSetting = 2, kCompressionNoneSetting = 0;

void freeNode(ImageNode* node, BOOL freeData, BOOL freeClipRecords) {
    if (node->locked && node->data) GlobalUnlock(node->data);
    if (freeData) Image_ReleaseRows(node->data);
    if (freeClipRecords) Clip_FreeStored(&node->clip);
    GlobalFree(node);
}

}  // namespace

// --- the job's image state ---

int PageImages_Open(PageImageState** state, ImageList** list, DWORD compressionSetting, HMODULE resourceModule) {
    if (!state || !list) return -1;
    *state = nullptr, *list = nullptr;
    auto* s = static_cast<PageImageState*>(GlobalAlloc(GPTR, sizeof(PageImageState)));
    if (!s) return -2;
    s->compression = compressionSetting == kCompressionNoneSetting   ? kImageJobNone
                     : compressionSetting == kCompressionJpegSetting ? kImageJobJpeg
                                                                     : kImageJobLossless;
    if (TempFile_Init(&s->jpegFile, 0, resourceModule) != 0) {
        GlobalFree(s);
        return -1;
    }
    ImageList* l = nullptr;
    if (ImageList_Create(&l) != 0) {
        GlobalFree(s);
        return -2;
    }
    *state = s, *list = l;
    return 0;
}

int PageImages_Close(PageImageState* state, ImageList* list) {
    if (!state || !list) return -1;
    (void)TempFile_Delete(&state->jpegFile);  // a file never made has nothing to delete
    GlobalFree(state);
    ImageList_Destroy(&list);
    return 0;
}

int RasterTemp_Create(DrvPdev* pdev, DWORD setting) {
    if (!pdev) return -1;
    PageImageState* state = nullptr;
    ImageList* list = nullptr;
    const int rc = PageImages_Open(&state, &list, setting, ResModule_Get());
    if (rc) return rc;
    pdev->rasterTemp = state;
    pdev->imageList = list;
    pdev->imageCompression = state->compression;
    return 0;
}

void RasterTemp_Destroy(DrvPdev* pdev) {
    if (!pdev) return;
    if (pdev->rasterTemp && pdev->imageList)
        (void)PageImages_Close(static_cast<PageImageState*>(pdev->rasterTemp), pdev->imageList);  // both given
    pdev->rasterTemp = nullptr;
    pdev->imageList = nullptr;
}

// --- the list ---

int ImageList_Create(ImageList** out) {
    if (!out) return -1;
    *out = static_cast<ImageList*>(GlobalAlloc(GPTR, sizeof(ImageList)));
    return *out ? 0 : -2;
}

void ImageList_Destroy(ImageList** list) {
    if (!list || !*list) return;
    ImageList_Clear(*list);
    GlobalFree(*list);
    *list = nullptr;
}

void ImageList_Clear(ImageList* list) {
    if (!list) return;
    for (ImageNode* n = list->head; n;) {
        ImageNode* next = n->next;
        freeNode(n, TRUE, TRUE);
        n = next;
    }
    list->head = list->tail = nullptr;
    list->count = 0;
}

ImageNode* ImageList_Append(ImageList* list) {
    if (!list) return nullptr;
    auto* node = static_cast<ImageNode*>(GlobalAlloc(GPTR, sizeof(ImageNode)));
    if (!node) return nullptr;
    node->previous = list->tail;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    ++list->count;
    return node;
}

int ImageList_Remove(ImageList* list, ImageNode* node, BOOL freeData, BOOL freeClipRecords) {
    if (!list || !node || !list->count) return -1;
    if (node == list->head) {
        list->head = node->next;
        if (list->head)
            list->head->previous = nullptr;
        else
            list->tail = nullptr;
    } else if (node == list->tail) {
        list->tail = node->previous;
        list->tail->next = nullptr;
    } else {
        return -1;
    }
    --list->count;
    freeNode(node, freeData, freeClipRecords);
    return 0;
}

int ImageList_First(ImageList* list, int which, ImageNode** out) {
    if (!list || !out || (which != kFromHead && which != kFromTail)) return -1;
    *out = which == kFromHead ? list->head : list->tail;
    return *out ? 0 : 1;
}

int ImageList_Next(ImageList* list, ImageNode* node, ImageNode** out) {
    if (!list || !node || !out) return -1;
    *out = node->next;
    return *out ? 0 : 1;
}

int ImageList_GetUserArea(const ImageList* list, BYTE out[kImageListUserBytes]) {
    if (!list || !out) return -1;
    std::memcpy(out, list->userArea, kImageListUserBytes);
    return 0;
}

int ImageList_SetUserArea(ImageList* list, const BYTE in[kImageListUserBytes]) {
    if (!list || !in) return -1;
    std::memcpy(list->userArea, in, kImageListUserBytes);
    return 0;
}

// --- the nodes ---

int ImageNode_GetClip(const ImageNode* node, StoredClip* out) {
    if (!node || !out) return -1;
    *out = node->clip;
    return 0;
}

int ImageNode_SetClip(ImageNode* node, const StoredClip* clip) {
    if (!node || !clip) return -1;
    node->clip = *clip;
    return 0;
}

int ImageNode_GetRecord(const ImageNode* node, ImageRecord* out) {
    if (!node || !out) return -1;
    *out = node->record;
    return 0;
}

int ImageNode_SetRecord(ImageNode* node, const ImageRecord* record) {
    if (!node || !record) return -1;
    node->record = *record;
    return 0;
}

int ImageNode_LockData(ImageNode* node, BYTE** pixels, HGLOBAL* handle) {
    if (!node || !pixels || !handle || !node->data) return -1;
    if (!node->locked) node->locked = static_cast<BYTE*>(GlobalLock(node->data));
    if (!node->locked) return -1;
    *pixels = node->locked;
    *handle = node->data;
    return 0;
}

int ImageNode_AttachData(ImageNode* node, BYTE* locked, HGLOBAL handle) {
    if (!node || !handle) return -1;
    if (locked) GlobalUnlock(handle);
    node->data = handle;
    node->locked = nullptr;
    return 0;
}

int ImageList_AddImage(ImageList* list, CLIPOBJ* clip, const RECTL* destination, const ImageRecord* record,
                       BYTE** rows, HGLOBAL* handle) {
    if (!list || !record || !rows || !handle || !*handle) return -1;
    StoredClip stored{};
    if (Clip_CopyForImage(destination, clip, &stored)) return -1;
    ImageNode* node = ImageList_Append(list);
    if (!node) {
        Clip_FreeStored(&stored);
        return -2;
    }
    if (ImageNode_SetClip(node, &stored) || ImageNode_SetRecord(node, record) ||
        ImageNode_AttachData(node, *rows, *handle)) {
        node->data = nullptr;  // the rows stay the caller's
        (void)ImageList_Remove(list, node, FALSE, TRUE);  // the tail just added
        return -1;
    }
    *rows = nullptr, *handle = nullptr;
    return 0;
}

// --- writing ---

namespace {

// One held image in its clip: BeginImage is always followed by EndImage, and a quarter turn
// by its way back.
bool writeImage(DrvPdev* pdev, ImageNode* node) {
    StoredClip clip{};
    ImageRecord rec{};
    BYTE* pixels = nullptr;
    HGLOBAL handle = nullptr;
    if (ImageNode_GetClip(node, &clip) || ImageNode_GetRecord(node, &rec) ||
        ImageNode_LockData(node, &pixels, &handle))
        return false;
    // Source copy takes no brush; the transparency modes are the ones a direct image sets.
    if (Xl_SetRop(pdev, 0xCC) || Xl_SetPaintTxMode(pdev, 0) || Xl_SetSourceTxMode(pdev, 0) ||
        !Clip_SelectStored(pdev, &clip))
        return false;
    // Only direct-colour images are held; nothing else could be written as one.
    if (!rec.width || !rec.height || rec.format != kRasterRgb24) return false;
    LONG x = LONG(rec.x), y = LONG(rec.y);
    DWORD w = rec.width, h = rec.height, dw = rec.destWidth, dh = rec.destHeight;
    DWORD rowBytes = rec.totalBytes / h;

    bool rotated = false;
    ImageBuffer local{};
    struct FreeLocal {
        ImageBuffer& b;
        ~FreeLocal() {
            if (b.data) GlobalFree(b.data);
        }
    } freeLocal{local};
    // A greyscale job's images go out grey, one byte a pixel, as the drawn ones do.
    const auto* colour = static_cast<const ClarixColor*>(pdev->colourSetup);
    const bool gray = colour && (colour->runFlags & kRunGray);
    if (gray) {
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i) pixels[i] = Rgb_RowGray(pixels + 3 * i);
        rec.format = kRasterGray8;
        rec.bitsPerComponent = 8;
        rowBytes = w;
    }
    if (pdev->imageRotation && w > kRotateAbove && h > kRotateAbove) {
        auto* work = static_cast<ImageBuffer*>(pdev->imageBuffer);
        BYTE* turned = nullptr;
        const DWORD bits = rec.format == kRasterRgb24 ? 24 : rec.bitsPerComponent;
        if (Image_Rotate90(work ? work : &local, w, h, rowBytes, bits, pixels, 1, &turned) == 0) {
            rotated = true;
            pixels = turned;
            std::swap(w, h);
            rowBytes = DWORD((UINT64(w) * bits + 7) / 8);
            // Placed as a turned direct image is: the destination height stands for the height
            // over the vertical scale, without the float's rounding.
            const LONG oldX = x;
            x = -(y + LONG(dh)), y = oldX;
            const float old[4] = {rec.matrix[0], rec.matrix[1], rec.matrix[2], rec.matrix[3]};
            rec.matrix[0] = -old[1], rec.matrix[1] = old[0], rec.matrix[2] = -old[3], rec.matrix[3] = old[2];
            rec.matrix[4] = rec.matrix[5] = 0;
            std::swap(dw, dh);
            rec.width = WORD(w), rec.height = WORD(h), rec.destWidth = WORD(dw), rec.destHeight = WORD(dh);
            rec.x = float(x), rec.y = float(y);
            if (Xl_SetPageRotation(pdev, 90)) return false;
        }
    }
    auto restore = [&](bool ok) { return (!rotated || Xl_SetPageRotation(pdev, 270) == 0) && ok; };

    ImagePlacement pl{};
    pl.x = x, pl.y = y;
    pl.colourSpace = gray ? kSpaceGray : kSpaceRgb;
    pl.depthCode = kDepth8;
    // The JPEG stage places its image itself; only an image it did not take needs the cursor.
    if (pdev->imageCompression == kImageJobJpeg && !Image_SendJpeg(pdev, &rec, &pl, pixels)) {
        if (pdev->xlRaster.open) (void)Xl_EndImage(pdev);  // the image fails already
        return restore(false);
    }
    bool sent = true;
    if (rec.dataForm != kImageDataJpeg) {
        if (Xl_SetCursor(pdev, x, y) || Xl_SetColorSpace(pdev, gray ? kSpaceGray : kSpaceRgb) ||
            Xl_BeginImage(pdev, 0, kDepth8, WORD(w), WORD(h), WORD(dw), WORD(dh)))
            return restore(false);
        pl.blueFirst = gray ? 0 : 1;
        pl.compression = rec.dataForm != kImageDataLossless ? kImageNoCompression
                         : gray                             ? kImageRunLength
                                                            : kImageDeltaRow;
        sent = Image_SendRows(pdev, rowBytes, h, &pl, pixels) != FALSE;
    }
    const bool ended = Xl_EndImage(pdev) == 0;
    return restore(sent && ended);
}

// The colour module's passes over the rows of every held image, in place.
int colourPass(DrvPdev* pdev, ImageList* list, int kind) {
    std::vector<ClarixBand> bands;
    try {
        bands.reserve(list->count);
    } catch (const std::bad_alloc&) {
        return kColourNoScratch;
    }
    for (ImageNode* n = list->head; n; n = n->next) {
        BYTE* pixels = nullptr;
        HGLOBAL handle = nullptr;
        if (!n->record.height || ImageNode_LockData(n, &pixels, &handle)) return -1;
        bands.push_back(ClarixBand{pixels, n->record.width, n->record.height, n->record.totalBytes / n->record.height});
    }
    return ClarixColor_ProcessPage(static_cast<ClarixColor*>(pdev->colourSetup), bands.data(), DWORD(bands.size()),
                                   kind);
}

}  // namespace

int PageOut_WriteImages(DrvPdev* pdev) {
    if (!pdev) return 0;
    auto* list = pdev->imageList;
    if (!list) return 1;
    ImageNode* node = nullptr;
    while (ImageList_First(list, kFromHead, &node) == 0) {
        if (!writeImage(pdev, node)) return 0;
        if (ImageList_Remove(list, node, TRUE, TRUE)) return 0;
    }
    return 1;
}

int PageOut_FlushImages(DrvPdev* pdev, int kind) {
    if (!pdev) return -1;
    auto* list = pdev->imageList;
    // Every drawing call flushes: with nothing held there is nothing to correct or write.
    if (!list || !list->count) return 0;
    // A failed pass leaves the rows fit to be written: the page keeps its images, uncorrected.
    const int pass = colourPass(pdev, list, kind);
    if (pass != 0)
        Trace_Printf(WTEXT("PageOut_FlushImages: colour pass answered %d, %u image(s) written uncorrected"), pass,
                     UINT(list->count));
    if (PageOut_WriteImages(pdev) == 1) return 0;
    ImageList_Clear(list);
    return -1;
}

void PageOut_ResetState(DrvPdev* pdev) { Clip_ResetState(pdev); }
