// The common core: the debug log's levels and line form, the private heap's checks and limit,
// the model module's binding over the built psextras.fpl.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ps_core.h"
#include "ps_core_fixture.h"
#include "ps_memory.h"
#include "ps_model.h"

namespace {

using pstest::PsCore;
using pstest::readLog;
using pstest::setDriverDword;

TEST_F(PsCore, NoLevelOrALevelOutsideOneToFiveWritesNoLog) {
    for (DWORD level : {DWORD(-1), DWORD(0), DWORD(6)}) {
        if (level != DWORD(-1)) setDriverDword(WTEXT("DebugLevel"), level);
        start();
        EXPECT_EQ(DebugPrintf(kPsLogAssert, "src\\x", 1, nullptr, "message\n"), 0);
        bool exists = true;
        (void)readLog(&exists);
        EXPECT_FALSE(exists) << "DebugLevel " << int(level);
        CoreTerminate();
        started = false;
    }
}

TEST_F(PsCore, LevelFourLogsErrorAndAssertOnly) {
    setDriverDword(WTEXT("DebugLevel"), 4);
    setDriverDword(WTEXT("MaxHeapSize"), 0x10000);
    start();
    for (DWORD level = kPsLogInfo; level <= kPsLogAssert; ++level)
        EXPECT_EQ(DebugPrintf(level, nullptr, 0, nullptr, "level %d\n", int(level)), 0);
    // An allocation failure is a NOTICE: not written at this level.
    void* p = nullptr;
    EXPECT_FALSE(MemAlloc(nullptr, &p, 0x20000));
    const std::string log = readLog();
    EXPECT_EQ(log.find("TZPS[INFO]"), std::string::npos);
    EXPECT_EQ(log.find("TZPS[NOTICE]"), std::string::npos);
    EXPECT_EQ(log.find("TZPS[WARN]"), std::string::npos);
    EXPECT_NE(log.find("TZPS[ERROR]: level 4\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("TZPS[ASSERT]: level 5\r\n"), std::string::npos) << log;
    EXPECT_EQ(DebugPrintf(kPsLogError, nullptr, 0, nullptr, nullptr), -1);
}

TEST_F(PsCore, LineFormStampSourceAndOneLineEnd) {
    setDriverDword(WTEXT("DebugLevel"), 1);
    start();
    DebugPrintf(kPsLogWarn, "src\\common\\coremain", 598, "ctx", "ends with a feed\n");
    DebugPrintf(kPsLogInfo, "", 0, nullptr, "no feed");
    DebugPrintf(kPsLogInfo, nullptr, 0, nullptr, "inner\nfeed kept");
    const std::string log = readLog();
    // "YYYY/MM/DD HH:MM:SS " in front of every line.
    ASSERT_GE(log.size(), 20u);
    EXPECT_EQ(log[4], '/');
    EXPECT_EQ(log[7], '/');
    EXPECT_EQ(log[13], ':');
    EXPECT_EQ(log[19], ' ');
    EXPECT_NE(log.find(" TZPS[WARN]: coremain(598): ctx: ends with a feed\r\n2"), std::string::npos) << log;
    EXPECT_NE(log.find(" TZPS[INFO]: no feed\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n\r\n"), std::string::npos) << "one CR LF, not the feed and CR LF";
    // A line feed inside the message is no reason to lose its last character.
    EXPECT_NE(log.find("inner\nfeed kept\r\n"), std::string::npos) << log;
}

TEST_F(PsCore, LongLinesAreCutTo255Characters) {
    setDriverDword(WTEXT("DebugLevel"), 1);
    start();
    const std::string text(400, 'x');
    DebugPrintf(kPsLogInfo, nullptr, 0, nullptr, "%s", text.c_str());
    const std::string log = readLog();
    const size_t start = log.find("TZPS");
    const size_t end = log.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - start, 255u);
}

TEST_F(PsCore, HeapChecksItsBlocks) {
    setDriverDword(WTEXT("DebugLevel"), 1);
    start();
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(MemAlloc(nullptr, &p, 0));
    EXPECT_FALSE(MemAllocZero(&p, 0));
    EXPECT_FALSE(MemAlloc(nullptr, nullptr, 8));
    MemFree(nullptr);
    bool exists = true;
    (void)readLog(&exists);
    EXPECT_FALSE(exists) << "a size of 0 logs nothing";

    void* zeroed = nullptr;
    ASSERT_TRUE(MemAllocZero(&zeroed, 64));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<BYTE*>(zeroed)[i], 0);
    // A block the family did not hand out is refused, logged and left alone.
    alignas(16) BYTE foreign[64] = {};
    foreign[40] = 0x5A;
    MemFree(foreign + 32);
    EXPECT_EQ(foreign[40], 0x5A);
    MemFree(zeroed);
    const std::string log = readLog();
    EXPECT_NE(log.find("TZPS[INFO]: memory("), std::string::npos) << log;
    size_t count = 0;
    for (size_t at = log.find("Invalid MemBlock, addr = "); at != std::string::npos;
         at = log.find("Invalid MemBlock, addr = ", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
}

TEST_F(PsCore, SmallMaxHeapSizeMakesAllocationsFailLogged) {
    setDriverDword(WTEXT("DebugLevel"), 2);
    setDriverDword(WTEXT("MaxHeapSize"), 0x10000);
    start();
    void* blocks[64] = {};
    int made = 0;
    for (; made < 64; ++made)
        if (!MemAlloc(nullptr, &blocks[made], 4096)) break;
    EXPECT_LT(made, 64) << "the heap's maximum holds";
    EXPECT_GT(made, 0);
    EXPECT_NE(readLog().find("TZPS[NOTICE]: memory("), std::string::npos);
    EXPECT_NE(readLog().find("dwSize(4096)."), std::string::npos);
    for (int i = 0; i < made; ++i) MemFree(blocks[i]);
}

TEST_F(PsCore, ModulePathsAndModelModulePath) {
    start();
    WCHAR folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    ASSERT_TRUE(GetModuleDirectoryW(folder, MAX_PATH));
    const size_t n = wcslen(folder);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(folder[n - 1], '\\');
    EXPECT_FALSE(GetModuleDirectoryW(folder, DWORD(n)));
    ASSERT_TRUE(BuildModelModulePath(path, WTEXT(".fpl")));
    EXPECT_EQ(std::basic_string<WCHAR>(path), std::basic_string<WCHAR>(folder) + WTEXT("psextras.fpl"));
    EXPECT_FALSE(BuildModelModulePathChecked(path, DWORD(n + 8), WTEXT(".fpl")));
    char ansi[MAX_PATH] = {};
    ASSERT_TRUE(BuildModelModulePathA(ansi, MAX_PATH, ".cfg"));
    EXPECT_NE(std::string(ansi).find("psextras.cfg"), std::string::npos);
}

// What the one model answers supported, through the binding every caller uses.
TEST_F(PsCore, ModelBindingAsksSupportFirstAndLoadsOnce) {
    start();
    const DWORD supported[] = {0, 1, 102, 103, 105, 400, 450, 605, 1001, 1002, 1003, 1004, 1005, 1006, 1007};
    const DWORD unsupported[] = {2, 3, 4, 7, 101, 600, 601};
    HMODULE first = GetModelModule();
    ASSERT_NE(first, nullptr);
    auto oupm = reinterpret_cast<OupmFunctionFn>(reinterpret_cast<void*>(GetProcAddress(first, "OupmFunction")));
    ASSERT_NE(oupm, nullptr);
    for (DWORD id : supported) {
        DWORD flag = 7;
        oupm(0, 9020, id, reinterpret_cast<ULONG_PTR>(&flag));
        EXPECT_EQ(flag, 1u) << id;
    }
    for (DWORD id : unsupported) {
        DWORD flag = 7;
        oupm(0, 9020, id, reinterpret_cast<ULONG_PTR>(&flag));
        EXPECT_EQ(flag, 0u) << id;
        DWORD out = 0xABCD;
        EXPECT_FALSE(CallModelFunction(id, 9020, 0, reinterpret_cast<ULONG_PTR>(&out))) << id;
        EXPECT_EQ(out, 0xABCDu) << "an unsupported question is never asked";
    }
    WORD jcl = 0;
    EXPECT_TRUE(CallModelFunction(OUPF_FUNCID_GETSUPPORTTYPE_JCL, 9020, 0, reinterpret_cast<ULONG_PTR>(&jcl)));
    EXPECT_EQ(jcl, 3);
    WORD secure = 0;
    EXPECT_TRUE(CallModelFunction(OUPF_FUNCID_GETSUPPORTTYPE_SECUREPRINT, 9020, 0, reinterpret_cast<ULONG_PTR>(&secure)));
    EXPECT_EQ(secure, 4);
    EXPECT_EQ(GetModelModule(), first) << "two calls, one load";
    // The core holds the only reference: freeing it unloads the module.
    FreeModelModule();
    EXPECT_EQ(GetModuleHandleW(WTEXT("psextras.fpl")), nullptr);
}

}  // namespace
