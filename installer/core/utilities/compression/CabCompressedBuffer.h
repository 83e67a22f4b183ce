// CabCompressedBuffer: the compressed buffer whose native data is a cabinet image of one file
// named "//Uncompressed-Data//", made and read by the system's cabinet library entirely in
// memory. One cabinet operation runs in the process at a time.
#pragma once

#include "CompressedBuffer.h"
#include "CriticalResource.h"

class SETUPCORE_API CabCompressedBuffer : public CompressedBuffer {
public:
    // Empty, parameter -1.
    CabCompressedBuffer();
    CabCompressedBuffer(const CabCompressedBuffer& other);
    CabCompressedBuffer& operator=(const CabCompressedBuffer& other);
    ~CabCompressedBuffer() override;

    // Rebuilt from a state (any footer version); the footer's and conversion's exceptions.
    static std::unique_ptr<CabCompressedBuffer> CreateWithBufferState(const ByteBuffer& state);
    static std::unique_ptr<CabCompressedBuffer> CreateWithUncompressedData(const ByteBuffer& data, int parameter);
    // From a bare cabinet image: decompressed, then stored again.
    static std::unique_ptr<CabCompressedBuffer> CreateWithCompressedData(const ByteBuffer& cabinetImage);
    std::unique_ptr<CompressedBuffer> Clone() const override;
    void GetCompressedData(ByteBuffer& out) const;

    // The cabinet image of the bytes (parameter unused). The exceptions of the cabinet library's
    // operations: ExceptionCabinetLibraryConstructionFailure, ExceptionCompression,
    // ExceptionFileOperationCompression.
    static void CompressBuffer(const unsigned char* data, unsigned long length, ByteBuffer& out, int parameter);
    // The entry "//Uncompressed-Data//" of the cabinet image written into out from its start;
    // other entries are skipped. ExceptionCompression for bytes that are not a cabinet.
    static void UncompressBuffer(const ByteBuffer& in, ByteBuffer& out);

    static CriticalResource m_scCabCompressedBufferResource;

protected:
    void CompressData(const unsigned char* data, unsigned long length, ByteBuffer& out, int parameter) override;
    void UncompressData(const ByteBuffer& in, LONG originalSize, ByteBuffer& out) const override;
    // Zlib data of fewer than 32768 bytes is rewrapped as a cabinet; anything else
    // ExceptionIncompatibleCompressionFormat.
    void ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, LONG originalSize,
                                             ByteBuffer& data) override;
    // The size the image's entry "//Uncompressed-Data//" records, 0 when it has none.
    LONG GetLargestOriginalDataSize(const ByteBuffer& data) const override;

private:
    CabCompressedBuffer(CompressionFormatEnum format, int parameter);
    explicit CabCompressedBuffer(const ByteBuffer& state);
    // A zlib stream as a one-block MSZIP cabinet; nothing for one too large for a block.
    static void MakeZlibDataLookLikeCabinetData(const ByteBuffer& zlibData, LONG originalSize, ByteBuffer& out);
};
