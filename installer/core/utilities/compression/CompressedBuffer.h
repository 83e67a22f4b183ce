// CompressedBuffer: bytes kept compressed, followed by a footer that records the format, a
// parameter and the size before compression. Its state (data and footer) is an opaque byte
// string callers store and later hand back; a reader accepts the three footer versions and
// always writes the newest ("COM5", 13 bytes, numbers big-endian).
#pragma once

#include <memory>

#include "ByteBuffer.h"

class SETUPCORE_API CompressedBuffer {
public:
    enum CompressionFormatEnum : LONG {
        // A zlib stream, as releases before the cabinet format wrote.
        ZlibFormat = 1,
        // A cabinet image holding one file, the native format.
        CabinetFormat = 2,
    };

    virtual ~CompressedBuffer();
    virtual std::unique_ptr<CompressedBuffer> Clone() const = 0;
    virtual void Dump() const;

    // Compresses the bytes into the state (an empty state for none) and appends the footer.
    void Store(const unsigned char* data, unsigned long length);
    void Store(const ByteBuffer& data);
    // The bytes before compression. ExceptionMissingOrBadCompressedBufferFooter, before anything
    // is allocated, when the recorded size is negative or more than the compressed data holds.
    void GetOriginalData(ByteBuffer& out) const;
    LONG GetOriginalDataSize() const;
    ByteBuffer GetCompressedBufferState() const;
    const unsigned char* GetCompressedBufferStateLpbyte() const;
    DWORD GetCompressedBufferStateDword() const;
    DWORD GetCompressedBufferStateSize() const;

    static const unsigned char m_skrchSignatureBytes[4];
    static const unsigned char m_skrchSignatureBytes40[4];
    static const unsigned char m_skrchSignatureBytes37[4];

protected:
    CompressedBuffer(CompressionFormatEnum format, int parameter);
    CompressedBuffer(const CompressedBuffer& other);
    CompressedBuffer& operator=(const CompressedBuffer& other);

    virtual void CompressData(const unsigned char* data, unsigned long length, ByteBuffer& out, int parameter) = 0;
    virtual void UncompressData(const ByteBuffer& in, LONG originalSize, ByteBuffer& out) const = 0;
    // Turns data of the format read into the native format, in place.
    virtual void ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, LONG originalSize,
                                                     ByteBuffer& data) = 0;
    // The most bytes the native data can give back.
    virtual LONG GetLargestOriginalDataSize(const ByteBuffer& data) const = 0;

    // The state without its footer.
    void GetCompressedData(ByteBuffer& out) const;
    // Reads a footer and rebuilds the state in the newest form; the footer's and the conversion's
    // exceptions reach the caller.
    void InitializeWithCompressedBufferState(const ByteBuffer& state);

private:
    static unsigned GetSizeOfFooterInfo();
    static unsigned GetSizeOf40FooterInfo();
    void AddFooterInfo(LONG originalSize, int parameter, CompressionFormatEnum format);
    // ExceptionMissingOrBadCompressedBufferFooter for a state without a known footer.
    static void GetFooterInfo(const ByteBuffer& state, LONG& originalSize, int& parameter, CompressionFormatEnum& format,
                              unsigned& footerSize);

    ByteBuffer m_state;
    LONG m_uncompressedSize;
    int m_parameter;
    CompressionFormatEnum m_format;
};
