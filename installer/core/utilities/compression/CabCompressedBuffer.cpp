// CabCompressedBuffer: compression and decompression through the cabinet library over memory
// pseudo-files, and the conversion of the older zlib data.
#include "CabCompressedBuffer.h"

#include <cstring>

#include "CabBufferAsFile.h"
#include "CabContext.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const char kUncompressedName[] = "//Uncompressed-Data//";
const WCHAR kCompressedName[] = WTEXT("//Compressed-Data//");
const int kNativeParameter = -1;
// Zlib data converts only when it fits the one data block of a wrapped cabinet.
const LONG kLargestConvertibleZlibData = 32767;
const size_t kLargestBlock = 65535;
// The cabinet layout of a wrapped zlib stream.
const DWORD kFirstFileOffset = 44;
const DWORD kFirstDataBlockOffset = 83;
const DWORD kWrappedOverhead = 91;
const WORD kWrappedDosDate = 0x226C;
const WORD kWrappedDosTime = 0x59BA;
const WORD kMszip = 1;
// Where the header keeps the first file entry's offset and the number of files.
const size_t kHeaderSize = 36;
const size_t kFilesOffsetField = 16;
const size_t kFileCountField = 28;
const size_t kFileEntryFixedSize = 16;

void putLE(ByteBuffer& out, DWORD value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
DWORD getLE(const ByteBuffer& b, size_t at, int bytes) {
    DWORD value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[at + size_t(i)];
    return value;
}

#define HOLD_CABINET_OPERATION() \
    OwnedCriticalResource hold(CabCompressedBuffer::m_scCabCompressedBufferResource, CXString(__func__), __LINE__)

}  // namespace

CriticalResource CabCompressedBuffer::m_scCabCompressedBufferResource(CXString(WTEXT("CabCompressedBuffer")));

CabCompressedBuffer::CabCompressedBuffer() : CompressedBuffer(CabinetFormat, kNativeParameter) {}
CabCompressedBuffer::CabCompressedBuffer(const CabCompressedBuffer&) = default;
CabCompressedBuffer& CabCompressedBuffer::operator=(const CabCompressedBuffer&) = default;
CabCompressedBuffer::~CabCompressedBuffer() = default;
CabCompressedBuffer::CabCompressedBuffer(CompressionFormatEnum format, int parameter)
    : CompressedBuffer(format, parameter) {}
CabCompressedBuffer::CabCompressedBuffer(const ByteBuffer& state) : CabCompressedBuffer() {
    InitializeWithCompressedBufferState(state);
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithBufferState(const ByteBuffer& state) {
    return std::unique_ptr<CabCompressedBuffer>(new CabCompressedBuffer(state));
}
std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithUncompressedData(const ByteBuffer& data,
                                                                                     int parameter) {
    // The footer carries the caller's parameter; compression does not depend on it.
    std::unique_ptr<CabCompressedBuffer> buffer(new CabCompressedBuffer(CabinetFormat, parameter));
    buffer->Store(data);
    return buffer;
}
std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithCompressedData(const ByteBuffer& cabinetImage) {
    ByteBuffer data;
    UncompressBuffer(cabinetImage, data);
    return CreateWithUncompressedData(data, kNativeParameter);
}
std::unique_ptr<CompressedBuffer> CabCompressedBuffer::Clone() const { return std::make_unique<CabCompressedBuffer>(*this); }
void CabCompressedBuffer::GetCompressedData(ByteBuffer& out) const { CompressedBuffer::GetCompressedData(out); }

void CabCompressedBuffer::CompressBuffer(const unsigned char* data, unsigned long length, ByteBuffer& out, int) {
    HOLD_CABINET_OPERATION();
    CabBufferAsFile source(kUncompressedName, const_cast<unsigned char*>(data), LONG(length), LONG(length));
    out.clear();
    CabBufferAsFile destination(CXString(kCompressedName), out);
    CabCompressionContext context(source, destination);
    context.CompressSourceFile();
}

void CabCompressedBuffer::UncompressBuffer(const ByteBuffer& in, ByteBuffer& out) {
    HOLD_CABINET_OPERATION();
    // The source is only read.
    CabBufferAsFile source(CXString(kCompressedName), const_cast<ByteBuffer&>(in));
    CabBufferAsFile destination(CXString(kUncompressedName), out);
    CabDecompressionContext context(source, destination);
    context.DecompressSourceFile();
}

void CabCompressedBuffer::CompressData(const unsigned char* data, unsigned long length, ByteBuffer& out, int parameter) {
    CompressBuffer(data, length, out, parameter);
}

void CabCompressedBuffer::UncompressData(const ByteBuffer& in, LONG originalSize, ByteBuffer& out) const {
    if (originalSize > 0) out.reserve(size_t(originalSize));
    UncompressBuffer(in, out);
}

LONG CabCompressedBuffer::GetLargestOriginalDataSize(const ByteBuffer& image) const {
    if (image.size() < kHeaderSize || std::memcmp(image.data(), "MSCF", 4) != 0) return 0;
    size_t at = getLE(image, kFilesOffsetField, 4);
    const DWORD files = getLE(image, kFileCountField, 2);
    for (DWORD i = 0; i < files; ++i) {
        if (at > image.size() || image.size() - at < kFileEntryFixedSize) return 0;
        const DWORD size = getLE(image, at, 4);
        const size_t nameAt = at + kFileEntryFixedSize;
        const void* end = std::memchr(image.data() + nameAt, 0, image.size() - nameAt);
        if (!end) return 0;
        const size_t nameLength = size_t(static_cast<const unsigned char*>(end) - (image.data() + nameAt));
        if (nameLength == sizeof(kUncompressedName) - 1 && std::memcmp(image.data() + nameAt, kUncompressedName, nameLength) == 0)
            return size > 0x7FFFFFFF ? 0x7FFFFFFF : LONG(size);
        at = nameAt + nameLength + 1;
    }
    return 0;
}

void CabCompressedBuffer::MakeZlibDataLookLikeCabinetData(const ByteBuffer& zlibData, LONG originalSize,
                                                          ByteBuffer& out) {
    ByteBuffer block = ByteBuffer::createFromByteValue('C');
    block.push_back('K');
    if (zlibData.size() > 2) block.insert(block.end(), zlibData.begin() + 2, zlibData.end());
    if (block.size() > kLargestBlock || originalSize < 0 || DWORD(originalSize) > kLargestBlock) return;
    const DWORD length = DWORD(block.size());
    // Header.
    out.appendLpbyte(reinterpret_cast<const unsigned char*>("MSCF"), 4);
    putLE(out, 0, 4);
    putLE(out, length + kWrappedOverhead, 4);
    putLE(out, 0, 4);
    putLE(out, kFirstFileOffset, 4);
    putLE(out, 0, 4);
    putLE(out, 3, 1);
    putLE(out, 1, 1);
    putLE(out, 1, 2);
    putLE(out, 1, 2);
    putLE(out, 0, 2);
    putLE(out, 0, 2);
    putLE(out, 0, 2);
    // Folder.
    putLE(out, kFirstDataBlockOffset, 4);
    putLE(out, 1, 2);
    putLE(out, kMszip, 2);
    // File.
    putLE(out, DWORD(originalSize), 4);
    putLE(out, 0, 4);
    putLE(out, 0, 2);
    putLE(out, kWrappedDosDate, 2);
    putLE(out, kWrappedDosTime, 2);
    putLE(out, 0, 2);
    out.appendLpbyte(reinterpret_cast<const unsigned char*>(kUncompressedName), sizeof(kUncompressedName));
    putLE(out, 0, 1);
    // Data block.
    putLE(out, 0, 4);
    putLE(out, length, 2);
    putLE(out, DWORD(originalSize), 2);
    out.append(block);
}

void CabCompressedBuffer::ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter,
                                                              LONG originalSize, ByteBuffer& data) {
    if (format == CabinetFormat) return;
    if (format != ZlibFormat || originalSize > kLargestConvertibleZlibData)
        ZANTO_THROW(ExceptionIncompatibleCompressionFormat, "CabCompressedBuffer::ConvertCompressedDataToNativeFormat",
                    ZantoUtilities::formatString(WTEXT("Format %ld of %ld bytes cannot be converted."), LONG(format),
                                                 originalSize));
    try {
        ByteBuffer cabinet;
        MakeZlibDataLookLikeCabinetData(data, originalSize, cabinet);
        ByteBuffer original;
        UncompressBuffer(cabinet, original);
        data.clear();
        CompressBuffer(original.data(), original.size(), data, parameter);
    } catch (const std::exception& e) {
        const CXString text = ZantoUtilities::formatString(
            WTEXT("Exception thrown while trying to convert the ZLIB data into CAB format. Original data size was %ld "
                  "bytes. Note that original Zlib data > 32K (%ld) bytes will always fail when trying to use "
                  "CabCompressedBuffer."),
            originalSize, kLargestConvertibleZlibData);
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, &e,
                                                     CXString(WTEXT("CabCompressedBuffer::ConvertCompressedDataToNativeFormat()")),
                                                     text);
        ZANTO_THROW(ExceptionIncompatibleCompressionFormat, "CabCompressedBuffer::ConvertCompressedDataToNativeFormat()",
                    text);
    }
}
