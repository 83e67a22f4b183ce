// The PDF maker's temporary files: one handle over one stream whose name is the task's working
// directory, its task number and a fixed suffix, with a running byte count.
#pragma once

#include <cstdint>
#include <cstdio>

enum : uint8_t {
    FMTL_PDF_DISK_CREATED = 0,   // no name yet
    FMTL_PDF_DISK_NO_HDD = 1,    // no working directory: nothing can be written or read
    FMTL_PDF_DISK_CLOSED = 2,    // named, no stream
    FMTL_PDF_DISK_WRITING = 3,
    FMTL_PDF_DISK_READING = 4,
};

enum : int32_t {
    FMTL_PDF_DISK_OK = 0,
    FMTL_PDF_DISK_ERR_ALLOC = -1,
    FMTL_PDF_DISK_ERR_STATUS = -2,
    FMTL_PDF_DISK_ERR_DATA = -3,
    FMTL_PDF_DISK_ERR_FILE = -10,
    FMTL_PDF_DISK_ERR_NOMEM = -11,
    FMTL_PDF_DISK_ERR_NO_HDD = -12,
};

constexpr int kFmtLibPdfDiskMaxDir = 64;
constexpr int kFmtLibPdfDiskMaxPath = 128;

struct FMTLIBPdfDiskParam {
    uint8_t status;
    char path[kFmtLibPdfDiskMaxPath + 1];
    FILE* stream;
    int32_t count;  // writing: bytes written since the open; reading: bytes not yet read
    bool made;      // the file at path is this handle's own, so a new write may replace it
};

// Each returns 0 or a negative code of the list above; Read returns the bytes it read.
int32_t FmtLibPdfDiskInit(FMTLIBPdfDiskParam** disk_point);
int32_t FmtLibPdfDiskEnd(FMTLIBPdfDiskParam* pparam);
int32_t FmtLibPdfDiskSetParam(FMTLIBPdfDiskParam* pparam, int number, const char* directory, const char* name);
int32_t FmtLibPdfDiskWrite(FMTLIBPdfDiskParam* pparam, const void* buf, int size);
int32_t FmtLibPdfDiskSeekWrite(FMTLIBPdfDiskParam* pparam, long offset, int origin, const void* buf, int size);
int32_t FmtLibPdfDiskRead(FMTLIBPdfDiskParam* pparam, void* buf, int size);
int32_t FmtLibPdfDiskOpen(FMTLIBPdfDiskParam* pparam, const char* path);
int32_t FmtLibPdfDiskGetSize(FMTLIBPdfDiskParam* pparam, int* size);
int32_t FmtLibPdfDiskClose(FMTLIBPdfDiskParam* pparam);
const char* FmtLibPdfDiskGetFilePath(FMTLIBPdfDiskParam* pparam);
int32_t FmtLibPdfDiskDelete(FMTLIBPdfDiskParam* pparam);
// Opens the stream on the handle's path. A writing mode makes a new file that only its owner may
// use; a name already in use is refused unless the handle made that file itself.
int32_t FmtLibPdfDiskLocalFopen(FMTLIBPdfDiskParam* pparam, const char* mode);

// Removes a file by its (code-page) name; true when it is gone or never was.
bool FmtLibPdfRemoveFile(const char* path);
// Opens a file by its (code-page) name as fopen does; a writing mode makes a new owner-only
// file and fails when anything (a file, a link) is at the name.
FILE* FmtLibPdfOpenFile(const char* path, const char* mode);
