// CompressedBuffer: the footer versions and the state's rebuilding.
#include "CompressedBuffer.h"

#include <cstring>

#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const unsigned kFooterSize = 13;
const unsigned k40FooterSize = 12;
const unsigned k37FooterSize = 8;

void putBigEndian(ByteBuffer& out, DWORD value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
LONG getBigEndian(const unsigned char* p) {
    return LONG(DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]));
}

}  // namespace

const unsigned char CompressedBuffer::m_skrchSignatureBytes[4] = {'C', 'O', 'M', '5'};
const unsigned char CompressedBuffer::m_skrchSignatureBytes40[4] = {'C', 'O', 'M', '4'};
const unsigned char CompressedBuffer::m_skrchSignatureBytes37[4] = {'C', 'O', 'M', 'P'};

CompressedBuffer::CompressedBuffer(CompressionFormatEnum format, int parameter)
    : m_uncompressedSize(0), m_parameter(parameter), m_format(format) {
    AddFooterInfo(0, parameter, format);
}
CompressedBuffer::CompressedBuffer(const CompressedBuffer&) = default;
CompressedBuffer& CompressedBuffer::operator=(const CompressedBuffer&) = default;
CompressedBuffer::~CompressedBuffer() = default;
void CompressedBuffer::Dump() const {}

unsigned CompressedBuffer::GetSizeOfFooterInfo() { return kFooterSize; }
unsigned CompressedBuffer::GetSizeOf40FooterInfo() { return k40FooterSize; }

void CompressedBuffer::AddFooterInfo(LONG originalSize, int parameter, CompressionFormatEnum format) {
    m_state.push_back(static_cast<unsigned char>(format));
    putBigEndian(m_state, DWORD(parameter));
    putBigEndian(m_state, DWORD(originalSize));
    m_state.insert(m_state.end(), m_skrchSignatureBytes, m_skrchSignatureBytes + 4);
}

void CompressedBuffer::Store(const unsigned char* data, unsigned long length) {
    if (length > 0x7FFFFFFFul)
        ZANTO_THROW(ExceptionCompression, "CompressedBuffer::Store",
                    CXString(WTEXT("The data is too large for the footer's size field.")));
    ByteBuffer compressed;
    if (length != 0) CompressData(data, length, compressed, m_parameter);
    m_state = compressed;
    AddFooterInfo(LONG(length), m_parameter, m_format);
    m_uncompressedSize = LONG(length);
    Dump();
}
void CompressedBuffer::Store(const ByteBuffer& data) { Store(data.data(), data.size()); }

void CompressedBuffer::GetOriginalData(ByteBuffer& out) const {
    if (m_uncompressedSize < 0)
        ZANTO_THROW(ExceptionMissingOrBadCompressedBufferFooter, "CompressedBuffer::GetOriginalData",
                    ZantoUtilities::formatString(WTEXT("The footer's size %ld is negative."), m_uncompressedSize));
    if (m_uncompressedSize == 0) {
        out.clear();
        return;
    }
    ByteBuffer data;
    GetCompressedData(data);
    const LONG largest = GetLargestOriginalDataSize(data);
    if (m_uncompressedSize > largest)
        ZANTO_THROW(ExceptionMissingOrBadCompressedBufferFooter, "CompressedBuffer::GetOriginalData",
                    ZantoUtilities::formatString(WTEXT("The footer's size %ld is more than the data holds (%ld)."),
                                                 m_uncompressedSize, largest));
    out.assign(size_t(m_uncompressedSize), 0);
    UncompressData(data, m_uncompressedSize, out);
}

LONG CompressedBuffer::GetOriginalDataSize() const { return m_uncompressedSize; }
ByteBuffer CompressedBuffer::GetCompressedBufferState() const { return m_state; }
const unsigned char* CompressedBuffer::GetCompressedBufferStateLpbyte() const {
    return m_state.empty() ? nullptr : m_state.data();
}
DWORD CompressedBuffer::GetCompressedBufferStateDword() const { return DWORD(m_state.size()); }
DWORD CompressedBuffer::GetCompressedBufferStateSize() const { return DWORD(m_state.size()); }

void CompressedBuffer::GetCompressedData(ByteBuffer& out) const {
    const size_t keep = m_state.size() > kFooterSize ? m_state.size() - kFooterSize : 0;
    out = ByteBuffer(m_state.begin(), m_state.begin() + ptrdiff_t(keep));
}

void CompressedBuffer::GetFooterInfo(const ByteBuffer& state, LONG& originalSize, int& parameter,
                                     CompressionFormatEnum& format, unsigned& footerSize) {
    const char* const function = "CompressedBuffer::GetFooterInfo";
    if (state.size() < k37FooterSize)
        ZANTO_THROW(ExceptionMissingOrBadCompressedBufferFooter, function,
                    ZantoUtilities::formatString(WTEXT("A state of %ld bytes holds no footer."), LONG(state.size())));
    const unsigned char* signature = state.data() + state.size() - 4;
    const bool com5 = std::memcmp(signature, m_skrchSignatureBytes, 4) == 0;
    const bool com4 = std::memcmp(signature, m_skrchSignatureBytes40, 4) == 0;
    const bool comp = std::memcmp(signature, m_skrchSignatureBytes37, 4) == 0;
    // A newer signature on a state too short for its footer is damage, not the oldest footer.
    if ((com5 && state.size() < kFooterSize) || (com4 && state.size() < k40FooterSize) || (!com5 && !com4 && !comp))
        ZANTO_THROW(ExceptionMissingOrBadCompressedBufferFooter, function,
                    CXString(WTEXT("The state does not end in a footer.")));
    originalSize = getBigEndian(signature - 4);
    if (com5) {
        parameter = getBigEndian(signature - 8);
        format = CompressionFormatEnum(state[state.size() - kFooterSize]);
        footerSize = kFooterSize;
    } else if (com4) {
        parameter = getBigEndian(signature - 8);
        format = ZlibFormat;
        footerSize = k40FooterSize;
    } else {
        // The oldest footer records no format: the data of those releases was a zlib stream,
        // and the conversion's own checks refuse anything else.
        parameter = -1;
        format = ZlibFormat;
        footerSize = k37FooterSize;
    }
}

void CompressedBuffer::InitializeWithCompressedBufferState(const ByteBuffer& state) {
    LONG originalSize = 0;
    int parameter = 0;
    CompressionFormatEnum format = CabinetFormat;
    unsigned footerSize = 0;
    GetFooterInfo(state, originalSize, parameter, format, footerSize);
    m_uncompressedSize = originalSize;
    m_parameter = parameter;
    ByteBuffer data(state.begin(), state.end() - ptrdiff_t(footerSize));
    ConvertCompressedDataToNativeFormat(format, parameter, originalSize, data);
    m_state = data;
    AddFooterInfo(m_uncompressedSize, m_parameter, m_format);
}
