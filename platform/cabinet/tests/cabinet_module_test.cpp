// The cabinet module through its exports, with every file kept in memory by the test's own
// callbacks: several entries of either compression, the header fields and names the module
// writes into libgcab's image, the notifications that skip or abort an entry, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fci.h>
#include <fdi.h>

#include "test_modules.h"

namespace {

// Files by name, and open handles as (name, position); the callbacks carry no context in FDI.
struct MemoryFiles {
    std::map<std::string, std::string> files;
    std::map<INT_PTR, std::pair<std::string, size_t>> open;
    INT_PTR next = 100;
};
MemoryFiles* gFiles = nullptr;

INT_PTR openFile(const char* name, bool create) {
    if (create) gFiles->files[name].clear();
    else if (!gFiles->files.count(name)) return -1;
    gFiles->open[gFiles->next] = {name, 0};
    return gFiles->next++;
}
UINT readFile(INT_PTR h, void* buffer, UINT count) {
    auto& [name, pos] = gFiles->open.at(h);
    const std::string& data = gFiles->files[name];
    const size_t n = pos >= data.size() ? 0 : std::min<size_t>(count, data.size() - pos);
    std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return UINT(n);
}
UINT writeFile(INT_PTR h, const void* buffer, UINT count) {
    auto& [name, pos] = gFiles->open.at(h);
    std::string& data = gFiles->files[name];
    if (data.size() < pos + count) data.resize(pos + count);
    std::memcpy(data.data() + pos, buffer, count);
    pos += count;
    return count;
}
LONG seekFile(INT_PTR h, LONG offset, int origin) {
    auto& [name, pos] = gFiles->open.at(h);
    const long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? (long long)pos : (long long)gFiles->files[name].size();
    if (base + offset < 0) return -1;
    pos = size_t(base + offset);
    return LONG(pos);
}
int closeFile(INT_PTR h) { return gFiles->open.erase(h) ? 0 : -1; }

void* DIAMONDAPI memAlloc(ULONG n) { return std::malloc(n); }
void DIAMONDAPI memFree(void* p) { std::free(p); }

INT_PTR DIAMONDAPI fciOpen(LPSTR name, int flags, int, int*, void*) { return openFile(name, (flags & 0x0100) != 0); }
UINT DIAMONDAPI fciRead(INT_PTR h, void* b, UINT n, int*, void*) { return readFile(h, b, n); }
UINT DIAMONDAPI fciWrite(INT_PTR h, void* b, UINT n, int*, void*) { return writeFile(h, b, n); }
int DIAMONDAPI fciClose(INT_PTR h, int*, void*) { return closeFile(h); }
LONG DIAMONDAPI fciSeek(INT_PTR h, LONG o, int t, int*, void*) { return seekFile(h, o, t); }
int DIAMONDAPI fciDelete(LPSTR name, int*, void*) { return gFiles->files.erase(name) ? 0 : -1; }
BOOL DIAMONDAPI fciTemp(char*, int, void*) { return FALSE; }
int DIAMONDAPI fciPlaced(PCCAB, LPSTR, LONG, BOOL, void*) { return 0; }
INT_PTR DIAMONDAPI fciOpenInfo(LPSTR name, USHORT* date, USHORT* time, USHORT* attribs, int*, void*) {
    *date = 0x226C;  // 12 March 1997
    *time = 0x59BA;  // 11:13:52
    *attribs = 0x01;
    return openFile(name, false);
}
BOOL DIAMONDAPI fciNext(PCCAB, ULONG, void*) { return FALSE; }
LONG DIAMONDAPI fciStatus(UINT type, ULONG, ULONG cb2, void*) { return type == statusCabinet ? LONG(cb2) : 0; }

INT_PTR DIAMONDAPI fdiOpen(char* name, int, int) { return openFile(name, false); }
UINT DIAMONDAPI fdiRead(INT_PTR h, void* b, UINT n) { return readFile(h, b, n); }
UINT DIAMONDAPI fdiWrite(INT_PTR h, void* b, UINT n) { return writeFile(h, b, n); }
int DIAMONDAPI fdiClose(INT_PTR h) { return closeFile(h); }
LONG DIAMONDAPI fdiSeek(INT_PTR h, LONG o, int t) { return seekFile(h, o, t); }

// What the notification callback did, and what it answers for entries: write to "out:<name>",
// except the name it skips and the name at which it aborts.
struct Copying {
    std::string skip, abortAt;
    std::string seen;
    USHORT date = 0, time = 0;
};
INT_PTR DIAMONDAPI notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION n) {
    auto* c = static_cast<Copying*>(n->pv);
    if (type == fdintCOPY_FILE) {
        c->seen += std::string(n->psz1) + ";";
        c->date = n->date;
        c->time = n->time;
        if (c->abortAt == n->psz1) return -1;
        if (c->skip == n->psz1) return 0;
        return openFile(("out:" + std::string(n->psz1)).c_str(), true);
    }
    if (type == fdintCLOSE_FILE_INFO) return closeFile(n->hf) == 0;
    return 0;
}

class CabinetModule : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        gFiles = &files;
        load(u"cabinet.dll");
        bind(fciCreate, "FCICreate");
        bind(fciAddFile, "FCIAddFile");
        bind(fciFlushFolder, "FCIFlushFolder");
        bind(fciFlushCabinet, "FCIFlushCabinet");
        bind(fciDestroy, "FCIDestroy");
        bind(fdiCreate, "FDICreate");
        bind(fdiIsCabinet, "FDIIsCabinet");
        bind(fdiCopy, "FDICopy");
        bind(fdiDestroy, "FDIDestroy");
    }
    void TearDown() override {
        gFiles = nullptr;
        BoundModule::TearDown();
    }

    // Entries added in order to "set.cab", the folder flushed after the entry named folderEnd.
    bool makeCabinet(const std::vector<std::pair<std::string, TCOMP>>& entries, const std::string& folderEnd, ERF& erf) {
        CCAB ccab{};
        ccab.cb = 0x7FFFFFFF;
        ccab.cbFolderThresh = 0x7FFFFFFF;
        ccab.iCab = 1;
        ccab.setID = 4321;
        std::strcpy(ccab.szCab, "set.cab");
        HFCI h = fciCreate(&erf, fciPlaced, memAlloc, memFree, fciOpen, fciRead, fciWrite, fciClose, fciSeek, fciDelete,
                           fciTemp, &ccab, nullptr);
        if (!h) return false;
        bool ok = true;
        for (const auto& [name, compression] : entries) {
            ok = ok && fciAddFile(h, const_cast<char*>(name.c_str()), const_cast<char*>(name.c_str()), FALSE, fciNext,
                                  fciStatus, fciOpenInfo, compression);
            if (ok && name == folderEnd) ok = fciFlushFolder(h, fciNext, fciStatus);
        }
        ok = ok && fciFlushFolder(h, fciNext, fciStatus) && fciFlushCabinet(h, FALSE, fciNext, fciStatus);
        fciDestroy(h);
        return ok;
    }

    HFDI decompressor(ERF& erf) {
        return fdiCreate(memAlloc, memFree, fdiOpen, fdiRead, fdiWrite, fdiClose, fdiSeek, cpu80386, &erf);
    }
    // FDICopy of "set.cab" or another cabinet of the memory files.
    BOOL copy(HFDI d, const char* cabinet, Copying& copying) {
        return fdiCopy(d, const_cast<char*>(cabinet), const_cast<char*>(""), 0, notify, nullptr, &copying);
    }

    MemoryFiles files;
    decltype(&FCICreate) fciCreate = nullptr;
    decltype(&FCIAddFile) fciAddFile = nullptr;
    decltype(&FCIFlushFolder) fciFlushFolder = nullptr;
    decltype(&FCIFlushCabinet) fciFlushCabinet = nullptr;
    decltype(&FCIDestroy) fciDestroy = nullptr;
    decltype(&FDICreate) fdiCreate = nullptr;
    decltype(&FDIIsCabinet) fdiIsCabinet = nullptr;
    decltype(&FDICopy) fdiCopy = nullptr;
    decltype(&FDIDestroy) fdiDestroy = nullptr;
};

TEST_F(CabinetModule, EntriesComeBackWithTheirNamesAndDates) {
    files.files["//a//first"] = std::string(70000, 'a') + "end";
    files.files["b/second"] = "compressed too";
    files.files["third"] = "";
    ERF erf{};
    ASSERT_TRUE(makeCabinet({{"//a//first", tcompTYPE_MSZIP}, {"b/second", tcompTYPE_MSZIP}, {"third", tcompTYPE_MSZIP}},
                            "", erf))
        << erf.erfOper;
    const std::string& image = files.files.at("set.cab");
    ASSERT_GT(image.size(), 36u);
    EXPECT_EQ(image.substr(0, 4), "MSCF");
    EXPECT_EQ(uint8_t(image[32]) | uint8_t(image[33]) << 8, 4321) << "the set ID";
    EXPECT_EQ(uint8_t(image[34]) | uint8_t(image[35]) << 8, 0) << "the first cabinet of its set";

    ERF derf{};
    HFDI d = decompressor(derf);
    ASSERT_NE(d, nullptr);
    const INT_PTR h = openFile("set.cab", false);
    FDICABINETINFO info{};
    ASSERT_TRUE(fdiIsCabinet(d, h, &info));
    closeFile(h);
    EXPECT_EQ(info.cFiles, 3);
    EXPECT_EQ(info.cFolders, 1);
    EXPECT_EQ(info.setID, 4321);
    EXPECT_EQ(info.cbCabinet, LONG(image.size()));
    EXPECT_FALSE(info.hasnext);

    Copying copying;
    EXPECT_TRUE(copy(d, "set.cab", copying));
    EXPECT_EQ(copying.seen, "//a//first;b/second;third;");
    EXPECT_EQ(copying.date, 0x226C);
    EXPECT_EQ(copying.time, 0x59BA);
    EXPECT_EQ(files.files["out://a//first"], files.files["//a//first"]);
    EXPECT_EQ(files.files["out:b/second"], "compressed too");
    EXPECT_EQ(files.files.count("out:third"), 1u);
    EXPECT_TRUE(files.open.empty()) << "every handle closed";
    fdiDestroy(d);
}

TEST_F(CabinetModule, StoredEntriesComeBackToo) {
    files.files["plain"] = "stored as it is";
    ERF erf{};
    ASSERT_TRUE(makeCabinet({{"plain", tcompTYPE_NONE}}, "", erf)) << erf.erfOper;
    const std::string& image = files.files.at("set.cab");
    EXPECT_EQ(uint8_t(image[42]) | uint8_t(image[43]) << 8, 0) << "the folder is stored";
    ERF derf{};
    HFDI d = decompressor(derf);
    ASSERT_NE(d, nullptr);
    Copying copying;
    EXPECT_TRUE(copy(d, "set.cab", copying));
    EXPECT_EQ(files.files["out:plain"], "stored as it is");
    fdiDestroy(d);
}

TEST_F(CabinetModule, NotificationsSkipAndAbort) {
    files.files["one"] = "1";
    files.files["two"] = "2";
    ERF erf{};
    ASSERT_TRUE(makeCabinet({{"one", tcompTYPE_MSZIP}, {"two", tcompTYPE_MSZIP}}, "", erf));
    ERF derf{};
    HFDI d = decompressor(derf);
    ASSERT_NE(d, nullptr);
    Copying skipping;
    skipping.skip = "one";
    EXPECT_TRUE(copy(d, "set.cab", skipping));
    EXPECT_EQ(files.files.count("out:one"), 0u);
    EXPECT_EQ(files.files["out:two"], "2");

    Copying aborting;
    aborting.abortAt = "one";
    files.files.erase("out:two");
    EXPECT_FALSE(copy(d, "set.cab", aborting));
    EXPECT_TRUE(derf.fError);
    EXPECT_EQ(derf.erfOper, FDIERROR_USER_ABORT);
    EXPECT_EQ(files.files.count("out:two"), 0u);
    EXPECT_TRUE(files.open.empty());
    fdiDestroy(d);
}

TEST_F(CabinetModule, Refusals) {
    files.files["plain"] = "not a cabinet at all, only some text";
    ERF derf{};
    HFDI d = decompressor(derf);
    ASSERT_NE(d, nullptr);
    const INT_PTR h = openFile("plain", false);
    FDICABINETINFO info{};
    EXPECT_FALSE(fdiIsCabinet(d, h, &info));
    closeFile(h);
    Copying copying;
    EXPECT_FALSE(copy(d, "plain", copying));
    EXPECT_EQ(derf.erfOper, FDIERROR_NOT_A_CABINET);
    EXPECT_FALSE(copy(d, "missing", copying));
    EXPECT_EQ(derf.erfOper, FDIERROR_CABINET_NOT_FOUND);
    EXPECT_TRUE(copying.seen.empty());
    EXPECT_TRUE(files.open.empty());
    fdiDestroy(d);

    files.files["x"] = "x";
    ERF erf{};
    EXPECT_FALSE(makeCabinet({{"x", tcompTYPE_MSZIP}, {"x", tcompTYPE_MSZIP}}, "x", erf)) << "a second folder";
    EXPECT_EQ(erf.erfOper, FCIERR_CAB_FORMAT_LIMIT);
    EXPECT_FALSE(makeCabinet({{"x", TCOMP(3)}}, "", erf)) << "a compression the module does not make";
    EXPECT_EQ(erf.erfOper, FCIERR_BAD_COMPR_TYPE);
    EXPECT_FALSE(makeCabinet({{"absent", tcompTYPE_MSZIP}}, "", erf));
    EXPECT_EQ(erf.erfOper, FCIERR_OPEN_SRC);
}

}  // namespace
