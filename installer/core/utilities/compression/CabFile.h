// CabFile: a pseudo-file that is a real disk file, for names the memory table does not hold.
// Its handles are the system's file handles.
#pragma once

#include "CabAbstractFile.h"

class SETUPCORE_API CabFile : public CabAbstractFile {
public:
    explicit CabFile(const CXString& name);
    explicit CabFile(const char* name);
    // Registers a handle opened elsewhere.
    explicit CabFile(INT_PTR openHandle);
    ~CabFile() override;

    UINT ReadCabFile(INT_PTR handle, void* buffer, UINT count, int& err) override;
    UINT WriteCabFile(INT_PTR handle, const void* buffer, UINT count, int& err) override;
    LONG SeekCabFile(INT_PTR handle, LONG offset, int origin, int& err) override;
    // Closes its handles, then removes the file.
    int DeleteCabFile(int& err) override;
    // A fresh name with prefix "FCI" in the temporary folder.
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* nameBuffer, int size) override;
    INT_PTR GetOpenInfo(USHORT& date, USHORT& time, USHORT& attributes, int& err) override;

protected:
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& err) override;
    int DoCloseCabFile(INT_PTR handle, int& err) override;

private:
    void Fail(int& err, const CXString& text);
};
