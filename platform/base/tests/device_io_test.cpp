// Device files: a driver registered for a \\.\ prefix serves the names under it; its reads and
// writes complete at once, a control code may pend on an overlapped handle until the driver
// completes it or CancelIo ends it, and GetOverlappedResult tells the outcome either way.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/plat_device.h"

namespace {

constexpr DWORD kEcho = 1, kPend = 2, kRefuse = 3;

// A device that echoes what is written, pends kPend until finish() and refuses kRefuse.
class TestDevice : public plat::DeviceFile {
public:
    DWORD read(void* buffer, DWORD size, DWORD& done) override {
        done = DWORD(std::min<size_t>(size, held.size()));
        std::memcpy(buffer, held.data(), done);
        held.erase(held.begin(), held.begin() + done);
        return ERROR_SUCCESS;
    }
    DWORD write(const void* buffer, DWORD size, DWORD& done) override {
        if (size == 0) return ERROR_INVALID_PARAMETER;
        held.insert(held.end(), static_cast<const BYTE*>(buffer), static_cast<const BYTE*>(buffer) + size);
        done = size;
        return ERROR_SUCCESS;
    }
    DWORD control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>& pending) override {
        if (code == kEcho) {
            done = std::min(inSize, outSize);
            std::memcpy(out, in, done);
            return ERROR_SUCCESS;
        }
        if (code == kPend && pending) {
            waiting = pending;
            return ERROR_IO_PENDING;
        }
        return code == kPend ? ERROR_SUCCESS : ERROR_INVALID_FUNCTION;
    }
    void cancel() override {
        if (waiting) waiting->complete(ERROR_OPERATION_ABORTED, 0);
        waiting.reset();
    }
    std::vector<BYTE> held;
    std::shared_ptr<plat::PendingIo> waiting;
};

std::shared_ptr<TestDevice> g_last;

std::shared_ptr<plat::DeviceFile> openTest(std::u16string_view name, DWORD, DWORD& error) {
    // The prefix matched in any case; only port 0 is there.
    if (name.size() != 8 || name.back() != u'0') {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    g_last = std::make_shared<TestDevice>();
    return g_last;
}

class DeviceIo : public ::testing::Test {
protected:
    void SetUp() override { plat::registerDeviceDriver(u"TestDev", openTest); }
    void TearDown() override {
        for (HANDLE h : handles) CloseHandle(h);
        g_last.reset();
    }
    HANDLE open(const WCHAR* name, DWORD flags) {
        HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE) handles.push_back(h);
        return h;
    }
    std::vector<HANDLE> handles;
};

TEST_F(DeviceIo, NamesNoDriverServesAreNotFound) {
    const struct {
        const WCHAR* name;
        DWORD error;
    } cases[] = {{u"\\\\.\\TestDev1", ERROR_FILE_NOT_FOUND}, {u"\\\\.\\Nothing0", ERROR_FILE_NOT_FOUND}};
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.name, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(CreateFileW(u"\\\\.\\TestDev0", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_NE(open(u"\\\\.\\testdev0", 0), INVALID_HANDLE_VALUE) << "device names ignore case";
}

TEST_F(DeviceIo, TransfersAndControlCodesCompleteAtOnce) {
    HANDLE h = open(u"\\\\.\\TestDev0", 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    const BYTE data[] = {1, 2, 3};
    ASSERT_TRUE(WriteFile(h, data, 3, &n, nullptr));
    EXPECT_EQ(n, 3u);
    BYTE back[8] = {};
    ASSERT_TRUE(ReadFile(h, back, sizeof back, &n, nullptr));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(back[2], 3);
    EXPECT_FALSE(WriteFile(h, data, 0, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    BYTE out[2] = {};
    ASSERT_TRUE(DeviceIoControl(h, kEcho, const_cast<BYTE*>(data), 3, out, 2, &n, nullptr));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[1], 2);
    EXPECT_FALSE(DeviceIoControl(h, kRefuse, nullptr, 0, nullptr, 0, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
    // Not overlapped: even the pending code completes before the call returns.
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(DeviceIoControl(h, kPend, nullptr, 0, nullptr, 0, &n, &ov));
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
    CloseHandle(ov.hEvent);
    EXPECT_FALSE(DeviceIoControl(INVALID_HANDLE_VALUE, kEcho, nullptr, 0, nullptr, 0, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(DeviceIo, PendingControlCompletesOrIsCancelled) {
    HANDLE h = open(u"\\\\.\\TestDev0", FILE_FLAG_OVERLAPPED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (bool cancel : {false, true}) {
        OVERLAPPED ov{};
        ov.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        DWORD n = 99;
        EXPECT_FALSE(DeviceIoControl(h, kPend, nullptr, 0, nullptr, 0, &n, &ov));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
        EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), DWORD(WAIT_TIMEOUT)) << "a pending call resets its event";
        EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_INCOMPLETE));
        if (cancel) {
            EXPECT_TRUE(CancelIo(h));
        } else {
            ASSERT_TRUE(g_last->waiting);
            EXPECT_TRUE(g_last->waiting->complete(ERROR_SUCCESS, 4));
            EXPECT_FALSE(g_last->waiting->complete(ERROR_OPERATION_ABORTED, 0)) << "the first outcome stays";
            g_last->waiting.reset();
        }
        EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
        EXPECT_EQ(GetOverlappedResult(h, &ov, &n, TRUE), !cancel);
        if (cancel)
            EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED));
        else
            EXPECT_EQ(n, 4u);
        CloseHandle(ov.hEvent);
    }
}

}  // namespace

namespace {

// A driver of NT device paths "\Device\Raw<n>": only "\Device\Raw0" is there.
std::shared_ptr<plat::DeviceFile> openRaw(std::u16string_view name, DWORD, DWORD& error) {
    if (name != u"\\Device\\Raw0") {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    return std::make_shared<TestDevice>();
}

// The targets of a DOS name, latest first; none when it is not defined.
std::vector<std::u16string> TargetsOf(const WCHAR* name) {
    std::vector<WCHAR> list(1024);
    const DWORD units = QueryDosDeviceW(name, list.data(), DWORD(list.size()));
    std::vector<std::u16string> out;
    for (size_t at = 0; at < units && list[at]; at += out.back().size() + 1) out.emplace_back(list.data() + at);
    return out;
}

class DosDevices : public DeviceIo {
protected:
    void SetUp() override {
        DeviceIo::SetUp();
        plat::registerDeviceDriver(u"\\Device\\Raw", openRaw);
    }
    void TearDown() override {
        while (DefineDosDeviceW(DDD_REMOVE_DEFINITION, u"$Test", nullptr)) {
        }
        DeviceIo::TearDown();
    }
};

TEST_F(DosDevices, TheLatestDefinitionIsInForceUntilItIsRemoved) {
    EXPECT_EQ(open(u"\\\\.\\$Test", 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(u"\\\\.\\\\Device\\Raw0", 0), INVALID_HANDLE_VALUE) << "an NT path is reached only by a name";
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", u"\\Device\\Raw0"));
    EXPECT_NE(open(u"\\\\.\\$test", 0), INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", u"\\Device\\Raw1"));
    EXPECT_EQ(TargetsOf(u"$Test"), (std::vector<std::u16string>{u"\\Device\\Raw1", u"\\Device\\Raw0"}));
    EXPECT_EQ(open(u"\\\\.\\$Test", 0), INVALID_HANDLE_VALUE);
    // The exact target only.
    EXPECT_FALSE(DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, u"$Test",
                                  u"\\Device\\Raw"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, u"$Test",
                                 u"\\Device\\Raw1"));
    EXPECT_NE(open(u"\\\\.\\$Test", 0), INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, u"$Test",
                                 u"\\Device\\Raw0"));
    EXPECT_TRUE(TargetsOf(u"$Test").empty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(open(u"\\\\.\\$Test", 0), INVALID_HANDLE_VALUE);
}

TEST_F(DosDevices, RemovalTakesTheLatestMatchByPrefixOrTheLatestOfAll) {
    struct Case {
        DWORD flags;
        const WCHAR* target;
        std::vector<std::u16string> left;
    } cases[] = {
        {DDD_REMOVE_DEFINITION, nullptr, {u"\\Device\\Raw0", u"\\??\\C:\\Temp"}},
        {DDD_REMOVE_DEFINITION | DDD_RAW_TARGET_PATH, u"\\Device\\Raw", {u"\\Device\\Raw0", u"\\??\\C:\\Temp"}},
        {DDD_REMOVE_DEFINITION, u"C:\\Te", {u"\\Device\\Raw1", u"\\Device\\Raw0"}},
        {DDD_REMOVE_DEFINITION | DDD_RAW_TARGET_PATH | DDD_EXACT_MATCH_ON_REMOVE, u"\\device\\raw0",
         {u"\\Device\\Raw1", u"\\??\\C:\\Temp"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(DefineDosDeviceW(0, u"$Test", u"C:\\Temp"));
        ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", u"\\Device\\Raw0"));
        ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", u"\\Device\\Raw1"));
        ASSERT_TRUE(DefineDosDeviceW(c.flags, u"$Test", c.target));
        EXPECT_EQ(TargetsOf(u"$Test"), c.left);
        while (DefineDosDeviceW(DDD_REMOVE_DEFINITION, u"$Test", nullptr)) {
        }
    }
}

TEST_F(DosDevices, BadArgumentsAndShortBuffersAreRefused) {
    EXPECT_FALSE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, nullptr, u"\\Device\\Raw0"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DefineDosDeviceW(DDD_REMOVE_DEFINITION, u"$Test", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, u"$Test", u"\\Device\\Raw0"));
    WCHAR small[13];
    EXPECT_EQ(QueryDosDeviceW(u"$Test", small, 13), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    WCHAR fits[14];
    EXPECT_EQ(QueryDosDeviceW(u"$Test", fits, 14), 14u);
    EXPECT_EQ(std::u16string(fits), u"\\Device\\Raw0");
    EXPECT_EQ(fits[13], 0);
}

}  // namespace
