// The files of one button event: every page the scan delivers (a native-transfer DIB) read in
// place through a raster pipeline and written as a JPEG or BMP file of its own, or as a page of
// one TIFF, PDF or Pagefolio document for the whole batch, in the output folder.
#pragma once

#include <twain.h>
#include <windows.h>

#include <string>
#include <vector>

#include <memory>

#include "RstHeader.h"
#include "RstJPEGOption.h"
#include "RstWritePDFOption.h"
#include "RstWritePFLManager.h"
#include "RstWriteTIFF.h"

class RstRead;
class RstWrite;
class RstWriteMultiPageManager;
class BufferedFileOutputStorage;

namespace scandock {

// The local time moved on by one second, carried through the minute, hour and date.
void AdvanceOneSecond(SYSTEMTIME& time);
// "YYMMDDhhmmss-NNN.ext": the time, the page number (three digits at least) and the extension.
std::string OutputFileName(const SYSTEMTIME& time, int page, const char* extension);
// Whether anything at all has this name, a file that cannot be read included.
bool FileExists(const std::string& path);

class ScanOutputFile {
public:
    ScanOutputFile(HINSTANCE instance) : instance_(instance) {}
    virtual ~ScanOutputFile();
    ScanOutputFile(const ScanOutputFile&) = delete;
    ScanOutputFile& operator=(const ScanOutputFile&) = delete;

    bool SetFolder(const char* path);
    void SetOpenAfterScan(int flag) { openAfterScan_ = flag; }
    virtual bool AddPage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) = 0;
    virtual bool Finish(HWND ownerWindow);

    // Makes stage() deliver the DIB's page, its rows in top-down red-first order.
    bool LoadDib(HGLOBAL dib);

    int PageNumber() const { return pageNumber_; }
    const std::vector<std::string>& SavedFiles() const { return savedFiles_; }
    const std::string& Folder() const { return folder_; }
    const RstHeader& PageHeader() const { return header_; }
    int XResolution() const { return xResolution_; }
    int YResolution() const { return yResolution_; }
    RstRead* Stage() const { return stage_; }

protected:
    void releaseStage();
    // A name for the page's file, moved on by a second while it is taken.
    std::string freeName(const char* extension);
    // A new file of the folder, owner-only and held against every other open, under a temporary
    // name of its own; the final name is given when the file is complete.
    FILE* openTemporary(std::string& temporary);
    // The complete file moved to its name, moved on by a second while that is taken; the final
    // path, empty when it could not be moved (the temporary file is then removed).
    std::string publish(const std::string& temporary, std::string name, const char* extension);

    HINSTANCE instance_;
    int pageNumber_ = 1;
    std::string folder_;
    std::string fileName_;
    RstRead* stage_ = nullptr;
    RstHeader header_;
    int xResolution_ = 72, yResolution_ = 72;
    int openAfterScan_ = 0;
    std::vector<std::string> savedFiles_;
};

// One file per page.
class SinglePageOutputFile : public ScanOutputFile {
public:
    bool AddPage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) override;

protected:
    using ScanOutputFile::ScanOutputFile;
    virtual const char* extension() const = 0;
    virtual RstWrite* createWriter(RstRead* stage, BufferedFileOutputStorage* storage) = 0;
};

class JpegOutputFile final : public SinglePageOutputFile {
public:
    using SinglePageOutputFile::SinglePageOutputFile;

private:
    const char* extension() const override { return "jpg"; }
    RstWrite* createWriter(RstRead* stage, BufferedFileOutputStorage* storage) override;
    std::unique_ptr<RstWriteJPEGOption> option_;
};

class BmpOutputFile final : public SinglePageOutputFile {
public:
    using SinglePageOutputFile::SinglePageOutputFile;

private:
    const char* extension() const override { return "bmp"; }
    RstWrite* createWriter(RstRead* stage, BufferedFileOutputStorage* storage) override;
};

// One document for the batch, under its temporary name until it is complete.
class DocumentOutputFile : public ScanOutputFile {
public:
    ~DocumentOutputFile() override;
    bool AddPage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) override;
    bool Finish(HWND ownerWindow) override;

protected:
    using ScanOutputFile::ScanOutputFile;
    virtual const char* extension() const = 0;
    virtual RstWriteMultiPageManager* createManager(BufferedFileOutputStorage* storage) = 0;
    virtual RstWrite* createWriter(RstRead* stage, const TW_IMAGEINFO& imageInfo) = 0;
    // Ends the document through its manager: false when it could not be completed.
    virtual bool finishManager();
    // Completes the document with the pages written so far and gives it its name; a damaged one
    // (a page broke off inside its stream) is deleted instead.
    bool completeDocument(bool damaged = false);

    RstWriteMultiPageManager* manager_ = nullptr;
    BufferedFileOutputStorage* storage_ = nullptr;
    FILE* stream_ = nullptr;
    std::string temporary_;
};

class TiffOutputFile final : public DocumentOutputFile {
public:
    using DocumentOutputFile::DocumentOutputFile;

private:
    const char* extension() const override { return "tif"; }
    RstWriteMultiPageManager* createManager(BufferedFileOutputStorage* storage) override;
    RstWrite* createWriter(RstRead* stage, const TW_IMAGEINFO& imageInfo) override;
    std::unique_ptr<RstWriteTIFFOption> option_;
};

class PdfOutputFile final : public DocumentOutputFile {
public:
    using DocumentOutputFile::DocumentOutputFile;

private:
    const char* extension() const override { return "pdf"; }
    RstWriteMultiPageManager* createManager(BufferedFileOutputStorage* storage) override;
    RstWrite* createWriter(RstRead* stage, const TW_IMAGEINFO& imageInfo) override;
    bool finishManager() override;
    RstPDFInfo info_;
    std::unique_ptr<RstWritePDFOption> option_;
};

class PflOutputFile final : public DocumentOutputFile {
public:
    using DocumentOutputFile::DocumentOutputFile;

private:
    const char* extension() const override { return "pfl"; }
    RstWriteMultiPageManager* createManager(BufferedFileOutputStorage* storage) override;
    RstWrite* createWriter(RstRead* stage, const TW_IMAGEINFO& imageInfo) override;
    bool finishManager() override;
    PflPageInfo info_;
    PflPageSize size_;
};

}  // namespace scandock
