// CabContext: one cabinet operation over a source and a destination pseudo-file, with the
// library loaded for it, its error record and the error text both files write into; and the two
// operations built on it, compression (FCI) and decompression (FDI).
#pragma once

#include "CabAbstractFile.h"
#include "CabFileObjectManager.h"
#include "MicrosoftCabinetLibrary.h"

class SETUPCORE_API CabContext {
public:
    virtual ~CabContext();
    CabContext(const CabContext&) = delete;
    CabContext& operator=(const CabContext&) = delete;
    virtual void Dump() const;
    virtual CXString CreateDisplayStringFromOperationError(int code) const = 0;
    // "None", or "<code>: <operation's text> (err type=<system code>)".
    CXString CreateDisplayStringFromCurrentCabinetErrors() const;
    CXString GetErrorDetails() const;

protected:
    // Loads the library, points both files' error texts at the context's and registers both.
    CabContext(CabAbstractFile& source, CabAbstractFile& destination);
    // Narrow copies into the cabinet settings' 256-byte fields; ExceptionFileOperationCompression
    // when they do not fit.
    static void GetNameWithoutPathFromFileObject(const CabAbstractFile& file, char* buffer, int size);
    static void GetPathFromFileObject(const CabAbstractFile& file, char* buffer, int size);
    static void GetPathAndNameFromFileObject(const CabAbstractFile& file, char* buffer, int size);
    // The text an exception of a failed step carries.
    CXString FailureText() const;

    CabAbstractFile& m_source;
    CabAbstractFile& m_destination;
    CabFileObjectManager m_manager;
    MicrosoftCabinetLibrary m_library;
    ERF m_erf;
    CXString m_errorDetails;
};

class SETUPCORE_API CabCompressionContext : public CabContext {
public:
    CabCompressionContext(CabAbstractFile& source, CabAbstractFile& destination);
    // Closes a handle still open; a failure is reported, not thrown.
    ~CabCompressionContext() override;
    CXString CreateDisplayStringFromOperationError(int code) const override;
    // Open, add the source, flush the folder and the cabinet, close; ExceptionCompression from
    // the step that fails.
    void CompressSourceFile();

protected:
    virtual int DoFciFilePlaced(PCCAB ccab, char* file, LONG size, BOOL continuation);
    virtual INT_PTR DoFciOpen(char* file, int flags, int mode, int* err);
    virtual UINT DoFciRead(INT_PTR handle, void* buffer, UINT count, int* err);
    virtual UINT DoFciWrite(INT_PTR handle, void* buffer, UINT count, int* err);
    virtual int DoFciClose(INT_PTR handle, int* err);
    virtual LONG DoFciSeek(INT_PTR handle, LONG offset, int origin, int* err);
    virtual int DoFciDelete(char* file, int* err);
    virtual BOOL DoFciGetTempFile(char* name, int size);
    virtual BOOL DoFciGetNextCabinet(PCCAB ccab, ULONG previousSize);
    virtual INT_PTR DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* err);
    virtual LONG DoFciGetStatus(UINT type, ULONG cb1, ULONG cb2);

private:
    void OpenCabinetContext();
    void AddFile();
    void FlushFolder();
    void FlushCabinet();
    void CloseCabinetContext();
    friend struct FciCallbacks;

    HFCI m_hfci;
};

class SETUPCORE_API CabDecompressionContext : public CabContext {
public:
    CabDecompressionContext(CabAbstractFile& source, CabAbstractFile& destination);
    ~CabDecompressionContext() override;
    CXString CreateDisplayStringFromOperationError(int code) const override;
    // Open, check the source is a cabinet, copy its entries, close.
    void DecompressSourceFile();

protected:
    virtual INT_PTR DoFdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification);

private:
    void OpenCabinetContext();
    void ValidateCabinet();
    void DecompressCabinetFile();
    void CloseCabinetContext();
    friend struct FdiCallbacks;

    HFDI m_hfdi;
};
