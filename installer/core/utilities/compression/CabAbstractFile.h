// CabAbstractFile: a file as the cabinet library sees it, by name and by integer handle, with
// the open handles it has given out; the base of the memory pseudo-file and the disk file that
// answer the library's file callbacks.
#pragma once

#include <memory>
#include <vector>

#include "CXString.h"

// One open handle of a file; -1 means the open failed.
class SETUPCORE_API CabAbstractOpenFileInstance {
public:
    explicit CabAbstractOpenFileInstance(INT_PTR handle);
    virtual ~CabAbstractOpenFileInstance();
    virtual std::unique_ptr<CabAbstractOpenFileInstance> Clone() const = 0;
    virtual bool IsEqual(const CabAbstractOpenFileInstance& other) const = 0;
    virtual void Dump() const;
    INT_PTR GetHandle() const;

protected:
    INT_PTR m_handle;
};

// A handle of a memory file, with its own seek position.
class SETUPCORE_API CabOpenBufferAsFileInstance : public CabAbstractOpenFileInstance {
public:
    explicit CabOpenBufferAsFileInstance(INT_PTR handle);
    // A copy starts at position 0.
    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override;
    bool IsEqual(const CabAbstractOpenFileInstance& other) const override;
    LONG GetSeekPosition() const;
    void SetSeekPosition(LONG position);

private:
    LONG m_seekPosition;
};

// A handle of a disk file.
class SETUPCORE_API CabOpenFileInstance : public CabAbstractOpenFileInstance {
public:
    explicit CabOpenFileInstance(INT_PTR handle);
    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override;
    bool IsEqual(const CabAbstractOpenFileInstance& other) const override;
};

class SETUPCORE_API CabAbstractFile {
public:
    virtual ~CabAbstractFile();
    CabAbstractFile(const CabAbstractFile&) = delete;
    CabAbstractFile& operator=(const CabAbstractFile&) = delete;

    // Each returns what the cabinet library expects (a count, a position, 0) or -1 with err set.
    virtual UINT ReadCabFile(INT_PTR handle, void* buffer, UINT count, int& err) = 0;
    virtual UINT WriteCabFile(INT_PTR handle, const void* buffer, UINT count, int& err) = 0;
    virtual LONG SeekCabFile(INT_PTR handle, LONG offset, int origin, int& err) = 0;
    virtual int DeleteCabFile(int& err) = 0;
    // A new temporary file of the same kind, its name copied into nameBuffer; null on failure.
    virtual std::unique_ptr<CabAbstractFile> GetTempCabFile(char* nameBuffer, int size) = 0;
    // Date, time and attributes for the cabinet entry; opens the file and returns the handle.
    virtual INT_PTR GetOpenInfo(USHORT& date, USHORT& time, USHORT& attributes, int& err) = 0;
    virtual void Dump() const;

    // The handle, registered, or -1.
    INT_PTR OpenCabFile(int flags, int mode, int& err);
    int CloseCabFile(INT_PTR handle, int& err);
    bool IsOpen() const;
    bool IsOpenFileInstance(INT_PTR handle) const;
    bool ContainsMatchingFileHandle(const CabAbstractFile& other) const;
    CabAbstractOpenFileInstance* GetOpenFileInstance(INT_PTR handle) const;
    CXString CreateFileHandlesDebugDisplayString() const;

    // Refused while a handle is open.
    bool SetPathAndFileName(const CXString& name);
    bool SetPathAndFileName(const char* name);
    // Copy narrow text into buffer; false when it does not fit.
    bool GetPathAndFileName(char* buffer, int size) const;
    bool GetFileNameWithoutPath(char* buffer, int size) const;
    bool GetFilePath(char* buffer, int size) const;
    CXString GetFilePath() const;
    CXString GetFullName() const;
    CXString GetFileNameWithoutPath() const;

    // Where error texts go: the given text (shared by a context's files) or the file's own.
    void SetErrorDetailsLocation(CXString* location);
    CXString GetErrorDetails() const;
    CXString& GetErrorDetailsRef();
    void ResetErrorDetails();

protected:
    CabAbstractFile(const CXString& name, bool closeOnDestroy);
    virtual std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& err) = 0;
    virtual int DoCloseCabFile(INT_PTR handle, int& err) = 0;
    // err ends -1 when any close reported -1.
    void CloseAllFileHandles(int& err);
    // Derived destructors call it: closes every handle when the flag is set, a failure reported
    // and not thrown.
    void DoCommonDestroy();
    std::vector<std::unique_ptr<CabAbstractOpenFileInstance>>::iterator FindOpenFileInstance(INT_PTR handle);
    void AppendErrorDetails(const CXString& text);

    std::vector<std::unique_ptr<CabAbstractOpenFileInstance>> m_instances;

private:
    CXString m_fullName;
    bool m_closeOnDestroy;
    CXString m_ownErrorDetails;
    CXString* m_errorDetailsLocation;
};
