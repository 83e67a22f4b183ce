// CabBufferAsFile: a pseudo-file over memory, either growable (a ByteBuffer, the caller's or
// its own) or fixed (a caller's array), that the cabinet library reads and writes by handle.
#pragma once

#include "ByteBuffer.h"
#include "CabAbstractFile.h"

class SETUPCORE_API CabBufferAsFile : public CabAbstractFile {
public:
    // Growable over the caller's buffer; extent and data length are its size.
    CabBufferAsFile(const CXString& name, ByteBuffer& buffer);
    // Fixed over the caller's array of size bytes, of which dataLength hold data.
    CabBufferAsFile(const char* name, unsigned char* bytes, LONG size, LONG dataLength);
    // Growable over its own buffer, with room reserved; extent and data length 0.
    CabBufferAsFile(const CXString& name, LONG reserve);
    ~CabBufferAsFile() override;

    // 0 at or past the data's end.
    UINT ReadCabFile(INT_PTR handle, void* buffer, UINT count, int& err) override;
    // A fixed file refuses to grow (-1); a growable one grows to the end written.
    UINT WriteCabFile(INT_PTR handle, const void* buffer, UINT count, int& err) override;
    // Origins 0, 1, 2 from the start, the position and the extent; a negative result or another
    // origin gives -1 with err 9.
    LONG SeekCabFile(INT_PTR handle, LONG offset, int origin, int& err) override;
    int DeleteCabFile(int& err) override;
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* nameBuffer, int size) override;
    INT_PTR GetOpenInfo(USHORT& date, USHORT& time, USHORT& attributes, int& err) override;

    LONG GetExtent() const;
    LONG GetDataLength() const;
    static LONG m_lUniqueFileHandle;

protected:
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& err) override;
    int DoCloseCabFile(INT_PTR handle, int& err) override;

private:
    // ExceptionFileOperationCompression for a handle this file has not open.
    CabOpenBufferAsFileInstance& GetOpenBufferAsFileInstance(INT_PTR handle);
    unsigned char* Bytes();

    bool m_growable;
    ByteBuffer m_own;
    ByteBuffer* m_buffer;
    unsigned char* m_fixed;
    LONG m_extent;
    LONG m_dataLength;
};
