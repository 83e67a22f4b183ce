// The form file's token scanner: a reader of two 4096-byte buffers over the file, the tag
// classes of the PCL XL binary encoding, and the copy of a form into the stream with its page
// origin and scale rescaled. A form file comes from a path any application can name, so every
// length it declares is checked against the file before a byte of it is read or written.
#include "form_files.h"

#include <cstdlib>
#include <cstring>

#include "drvmem.h"
#include "rd_files.h"
#include "xl_encode.h"
#include "xl_ops.h"

namespace {

inline constexpr DWORD kNoBlock = ~DWORD(0);
inline constexpr BYTE kTagSInt16XY = 0xD3;
inline constexpr BYTE kTagReal32XY = 0xD5;
inline constexpr BYTE kTagUByteArray = 0xC8;
inline constexpr BYTE kLineFeed = 0x0A;

enum TagClass : BYTE { kClassMalformed, kClassHeader, kClassOperator, kClassValue, kClassArray, kClassAttribute,
                       kClassData };

// Bytes of one element of type t (the tag's low three bits).
constexpr DWORD kElementSize[8] = {1, 2, 4, 2, 4, 4, 0, 0};

struct TagInfo {
    TagClass cls;
    BYTE size;  // a value's data bytes; an array's element size
};

constexpr TagInfo classify(int tag) {
    if (tag >= 0x27 && tag <= 0x29) return {kClassHeader, 0};
    if ((tag >= 0x41 && tag <= 0xB9) || tag == 0xFF) return {kClassOperator, 0};
    if (tag >= 0xC0 && tag <= 0xEF) {
        const int form = tag & 0xF8, type = tag & 7;
        const DWORD element = kElementSize[type];
        if (element == 0) return {kClassValue, 0};  // the reserved tags: values of no bytes
        switch (form) {
        case 0xC0: return {kClassValue, BYTE(element)};
        case 0xC8: return {kClassArray, BYTE(element)};
        case 0xD0: return {kClassValue, BYTE(element * 2)};
        case 0xD8: return {kClassValue, 0};
        case 0xE0: return {kClassValue, BYTE(element * 4)};
        case 0xE8: return {kClassValue, 0};
        default: break;
        }
    }
    if (tag == 0xF8 || tag == 0xF9) return {kClassAttribute, 0};
    if (tag == 0xFA || tag == 0xFB) return {kClassData, 0};
    return {kClassMalformed, 0};
}

struct TagTable {
    TagInfo tags[256];
    constexpr TagTable() : tags{} {
        for (int i = 0; i < 256; ++i) tags[i] = classify(i);
    }
};
constexpr TagTable kTags;

DWORD remaining(const FormFileReader* r) { return r->fileSize - r->consumed; }

// Loads block `b` of the file into its buffer: 1, or 0 when nothing of it could be read.
int loadBlock(FormFileReader* r, DWORD b) {
    const DWORD slot = b & 1;
    r->block[slot] = kNoBlock;
    r->fill[slot] = 0;
    const ULONGLONG at = ULONGLONG(b) * kFormBufferSize;
    if (at >= r->fileSize || File_Seek(r->file, LONG(at)) != LONG(at)) return 0;
    DWORD got = 0;
    if (!File_Read(r->file, r->buffers[slot], kFormBufferSize, &got)) return 0;
    if (got < kFormBufferSize) r->endOfFile = 1;
    r->fill[slot] = got;
    r->block[slot] = b;
    if (at + got > r->totalRead) r->totalRead = DWORD(at + got);
    return got ? 1 : 0;
}

// The buffer slot that holds absolute offset `at`, loading its block when it is the one after
// the current block (the other buffer's turn); -1 when neither buffer holds it.
int slotFor(FormFileReader* r, DWORD at, bool load) {
    const DWORD b = at / kFormBufferSize, slot = b & 1, offset = at % kFormBufferSize;
    if (r->block[slot] == b) return offset < r->fill[slot] ? int(slot) : -1;
    if (!load) return -1;
    if (!loadBlock(r, b)) return -1;
    return offset < r->fill[slot] ? int(slot) : -1;
}

// Puts `current` and `position` where `consumed` is.
void settle(FormFileReader* r) {
    r->current = (r->consumed / kFormBufferSize) & 1;
    r->position = r->consumed % kFormBufferSize;
    if (r->consumed >= r->fileSize) r->allConsumed = 1;
}

// Reads bytes [at, at + count) from the file itself and puts the file position back.
int readDirect(FormFileReader* r, DWORD at, DWORD count, BYTE* out) {
    if (File_Seek(r->file, LONG(at)) != LONG(at)) return 0;
    DWORD got = 0;
    const int ok = File_Read(r->file, out, count, &got);
    (void)File_Seek(r->file, LONG(r->totalRead));  // the next buffer read seeks for itself
    return ok && got == count ? 1 : 0;
}

int write(DrvPdev* pdev, DWORD n, const void* bytes) { return pdev ? Xl_PutBytes(pdev, n, bytes) : 0; }

WORD readU16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD readU32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
void putU16(BYTE* p, WORD v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

SHORT rescale(SHORT v, WORD target, WORD form) {
    if (!target || !form) return v;
    // A coordinate the job's resolution puts beyond the pair's range stays at its edge.
    const int r = MulDiv(v, target, form);
    return SHORT(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

float rescale(float v, WORD target, WORD form) { return target && form ? float(target) * v / float(form) : v; }

void readComment(const BYTE* text, DWORD n, FormInfo* info) {
    char s[kFormCommentMax + 1] = {};
    std::memcpy(s, text, n);
    static const struct {
        const char* prefix;
        int member;
    } kComments[] = {{"FormResoX=", 0}, {"FormResoY=", 1}, {"ColorMode=", 2}};
    for (const auto& c : kComments) {
        const size_t k = std::strlen(c.prefix);
        if (std::strncmp(s, c.prefix, k) != 0) continue;
        const unsigned long v = std::strtoul(s + k, nullptr, 10);
        if (c.member == 0) info->formResoX = WORD(v);
        else if (c.member == 1) info->formResoY = WORD(v);
        else info->colourMode = BYTE(v);
    }
}

}  // namespace

int Reader_Open(FormFileReader* r, LPCWSTR path) {
    if (!r || !path) return 0;
    std::memset(r, 0, sizeof *r);
    r->block[0] = r->block[1] = kNoBlock;
    r->file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r->file == INVALID_HANDLE_VALUE) return 0;
    const LONG size = File_SeekEnd(r->file, 0);
    if (size < 0 || File_Seek(r->file, 0) != 0) {
        Reader_Close(r);
        return 0;
    }
    r->fileSize = DWORD(size);
    if (r->fileSize) (void)loadBlock(r, 0);
    settle(r);
    return 1;
}

void Reader_Close(FormFileReader* r) {
    if (!r) return;
    if (r->file && r->file != INVALID_HANDLE_VALUE) (void)File_Close(r->file);  // read only: nothing to lose
    r->file = INVALID_HANDLE_VALUE;
}

int Reader_Advance(FormFileReader* r) {
    if (!r || r->consumed >= r->fileSize) return 0;
    settle(r);
    return slotFor(r, r->consumed, true) >= 0 ? 1 : 0;
}

DWORD Reader_Read(FormFileReader* r, void* destination, DWORD count) {
    if (!r) return 0;
    BYTE* out = static_cast<BYTE*>(destination);
    DWORD done = 0;
    while (done < count && r->consumed < r->fileSize) {
        if (!Reader_Advance(r)) break;
        const DWORD slot = r->current;
        const DWORD in = r->fill[slot] - r->position;
        const DWORD n = count - done < in ? count - done : in;
        if (out) std::memcpy(out + done, r->buffers[slot] + r->position, n);
        done += n;
        r->consumed += n;
        settle(r);
    }
    return done;
}

int Reader_Span(FormFileReader* r, DWORD skip, DWORD count, BYTE* out) {
    if (!r || !out) return 0;
    if (ULONGLONG(skip) + count > remaining(r)) return 0;
    const DWORD start = r->consumed + skip;
    for (DWORD i = 0; i < count;) {
        const DWORD at = start + i;
        // The buffers serve what they hold or what the next block brings; bytes further on come
        // from the file itself.
        const DWORD b = at / kFormBufferSize, here = r->consumed / kFormBufferSize;
        const int slot = slotFor(r, at, b == here || b == here + 1);
        if (slot < 0) return readDirect(r, at, count - i, out + i);
        const DWORD offset = at % kFormBufferSize;
        DWORD n = r->fill[slot] - offset;
        if (n > count - i) n = count - i;
        std::memcpy(out + i, r->buffers[slot] + offset, n);
        i += n;
    }
    return 1;
}

int Reader_CopyThrough(DrvPdev* pdev, FormFileReader* r, DWORD count) {
    if (!r || count > remaining(r)) return -1;
    while (count) {
        if (!Reader_Advance(r)) return -1;
        const DWORD slot = r->current;
        DWORD n = r->fill[slot] - r->position;
        if (n > count) n = count;
        if (write(pdev, n, r->buffers[slot] + r->position)) return -1;
        r->consumed += n;
        settle(r);
        count -= n;
    }
    return 0;
}

int Reader_Emit(DrvPdev* pdev, FormFileReader* r, DWORD count) { return Reader_CopyThrough(pdev, r, count); }

int Reader_NextToken(FormFileReader* r, FormToken* t) {
    if (!r || !t) return -1;
    const DWORD left = remaining(r);
    if (left == 0) return 0;
    BYTE head[6] = {};
    if (!Reader_Span(r, 0, 1, head)) return -1;
    const TagInfo info = kTags.tags[head[0]];
    *t = FormToken{head[0], kFormTokenOperator, 1, 0};
    ULONGLONG need = 1;
    switch (info.cls) {
    case kClassHeader: {
        // The line runs through its line feed, which must be in the file.
        BYTE piece[256];
        DWORD at = 1;
        for (;;) {
            if (at >= left) return -1;
            DWORD n = left - at < sizeof piece ? left - at : DWORD(sizeof piece);
            if (!Reader_Span(r, at, n, piece)) return -1;
            const void* lf = std::memchr(piece, kLineFeed, n);
            if (lf) {
                at += DWORD(static_cast<const BYTE*>(lf) - piece) + 1;
                break;
            }
            at += n;
        }
        t->kind = kFormTokenHeaderLine;
        t->headerLength = at;
        return 1;
    }
    case kClassOperator: return 1;
    case kClassValue:
        t->kind = kFormTokenValue;
        t->dataLength = info.size;
        need = 1 + ULONGLONG(info.size) + 2;
        break;
    case kClassArray: {
        if (left < 2 || !Reader_Span(r, 1, 1, head + 1)) return -1;
        const TagInfo count = kTags.tags[head[1]];
        if (head[1] < 0xC0 || head[1] > 0xC5) return -1;
        const DWORD countBytes = count.size;
        if (ULONGLONG(2) + countBytes > left || !Reader_Span(r, 2, countBytes, head + 2)) return -1;
        const DWORD n = countBytes == 1 ? head[2] : countBytes == 2 ? readU16(head + 2) : readU32(head + 2);
        const ULONGLONG data = ULONGLONG(n) * info.size;
        t->kind = kFormTokenArray;
        t->headerLength = 2 + countBytes;
        need = 2 + countBytes + data + 2;
        if (need > left) return -1;
        t->dataLength = DWORD(data);
        return 1;
    }
    case kClassAttribute:
        t->kind = kFormTokenAttribute;
        return 1;
    case kClassData: {
        const DWORD lengthBytes = head[0] == kXlData8 ? 1 : 4;
        if (ULONGLONG(1) + lengthBytes > left || !Reader_Span(r, 1, lengthBytes, head + 1)) return -1;
        const DWORD n = lengthBytes == 1 ? head[1] : readU32(head + 1);
        t->kind = kFormTokenData;
        t->headerLength = 1 + lengthBytes;
        t->dataLength = n;
        need = ULONGLONG(1) + lengthBytes + n;
        break;
    }
    default: return -1;
    }
    return need <= left ? 1 : -1;
}

BOOL Reader_ValueWithAttribute(DrvPdev* pdev, FormFileReader* r, const FormToken* t, FormInfo* info) {
    if (!r || !t || !info || (t->kind != kFormTokenValue && t->kind != kFormTokenArray)) return FALSE;
    BYTE attribute[2] = {};
    if (!Reader_Span(r, t->headerLength + t->dataLength, 2, attribute) || attribute[0] != kXlAttrId8) return FALSE;
    if (Reader_Emit(pdev, r, t->headerLength)) return FALSE;
    const BYTE id = attribute[1];
    BYTE data[16];
    if (id == kAttrPageOrigin && t->tag == kTagSInt16XY && t->dataLength == 4) {
        if (Reader_Read(r, data, 4) != 4) return FALSE;
        putU16(data, WORD(rescale(SHORT(readU16(data)), info->targetX, info->formResoX)));
        putU16(data + 2, WORD(rescale(SHORT(readU16(data + 2)), info->targetY, info->formResoY)));
        if (write(pdev, 4, data)) return FALSE;
    } else if (id == kAttrPageScale && t->tag == kTagReal32XY && t->dataLength == 8) {
        float xy[2];
        if (Reader_Read(r, data, 8) != 8) return FALSE;
        std::memcpy(xy, data, 8);  // the binding's order is the machine's
        xy[0] = rescale(xy[0], info->targetX, info->formResoX);
        xy[1] = rescale(xy[1], info->targetY, info->formResoY);
        std::memcpy(data, xy, 8);
        if (write(pdev, 8, data)) return FALSE;
    } else if (id == kAttrCommentData && t->tag == kTagUByteArray && t->dataLength <= kFormCommentMax) {
        BYTE text[kFormCommentMax];
        if (Reader_Read(r, text, t->dataLength) != t->dataLength) return FALSE;
        readComment(text, t->dataLength, info);
        if (write(pdev, t->dataLength, text)) return FALSE;
    } else if (Reader_CopyThrough(pdev, r, t->dataLength)) {
        return FALSE;
    }
    return Reader_Emit(pdev, r, 2) ? FALSE : TRUE;
}

BOOL FormFile_Scan(DrvPdev* pdev, LPCWSTR path, DWORD* size, BYTE* colourMode, WORD* resoX, WORD* resoY,
                   WORD targetX, WORD targetY) {
    auto* r = static_cast<FormFileReader*>(GlobalAlloc(GPTR, sizeof(FormFileReader)));
    if (!r) return FALSE;
    if (!Reader_Open(r, path)) {
        GlobalFree(r);
        return FALSE;
    }
    FormInfo info{0, 0, 0, targetX, targetY};
    BOOL ok = TRUE;
    while (ok && !r->allConsumed) {
        FormToken t{};
        const int next = Reader_NextToken(r, &t);
        if (next == 0) break;
        if (next < 0) {
            ok = FALSE;
            break;
        }
        switch (t.kind) {
        case kFormTokenHeaderLine:
        case kFormTokenOperator:
        case kFormTokenData:
            ok = Reader_Emit(pdev, r, t.headerLength) == 0 && Reader_CopyThrough(pdev, r, t.dataLength) == 0;
            break;
        case kFormTokenValue:
        case kFormTokenArray: ok = Reader_ValueWithAttribute(pdev, r, &t, &info); break;
        default: ok = FALSE;  // an attribute identifier that follows no value
        }
    }
    if (size) *size = r->consumed;
    if (colourMode) *colourMode = info.colourMode;
    if (resoX) *resoX = info.formResoX;
    if (resoY) *resoY = info.formResoY;
    Reader_Close(r);
    GlobalFree(r);
    return ok;
}
