// Two processes writing one registry at once: nothing is lost and every value ends with the
// content its process wrote last. The child is this test program run again on one test.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "reg_test_util.h"
#include "test_child.h"

using namespace regtest;

namespace {

constexpr int kValues = 1500;  // per process, each written twice in the shared key
constexpr int kContested = 200;
constexpr int kKeys = 300;

std::u16string num(int i) {
    std::u16string s;
    do {
        s.insert(s.begin(), char16_t(u'0' + i % 10));
        i /= 10;
    } while (i);
    return s;
}

HKEY createKey(const std::u16string& path, DWORD* disp = nullptr) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, disp),
              ERROR_SUCCESS);
    return h;
}

void setText(HKEY h, const std::u16string& name, const std::u16string& text) {
    Bytes b = wbytes(text);
    ASSERT_EQ(RegSetValueExW(h, name.c_str(), 0, REG_SZ, b.data(), DWORD(b.size())), ERROR_SUCCESS);
}

std::u16string getText(HKEY h, const std::u16string& name) {
    WCHAR buf[64];
    DWORD cb = sizeof(buf);
    if (RegGetValueW(h, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, buf, &cb) != ERROR_SUCCESS) return u"<missing>";
    return buf;
}

// One process's share of the work; returns how many of the common keys it created.
DWORD writeAll(const std::u16string& tag) {
    HKEY shared = createKey(u"Software\\Race\\Shared");
    HKEY own = createKey(u"Software\\Race\\" + tag);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kValues; ++i) {
            setText(shared, tag + num(i), (pass ? u"last-" : u"first-") + tag + num(i));
            if (pass == 0) {
                DWORD v = DWORD(i);
                EXPECT_EQ(RegSetValueExW(own, num(i).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                          ERROR_SUCCESS);
            }
            if (i < kContested) setText(shared, u"both" + num(i), tag + num(pass));
        }
    DWORD created = 0;
    for (int i = 0; i < kKeys; ++i) {
        DWORD disp = 0;
        HKEY k = createKey(u"Software\\Race\\Keys\\K" + num(i), &disp);
        if (disp == REG_CREATED_NEW_KEY) ++created;
        RegCloseKey(k);
    }
    RegCloseKey(own);
    RegCloseKey(shared);
    return created;
}

void checkAll(const std::u16string& tag) {
    HKEY shared = createKey(u"Software\\Race\\Shared");
    HKEY own = createKey(u"Software\\Race\\" + tag);
    int wrong = 0;
    for (int i = 0; i < kValues; ++i) {
        if (getText(shared, tag + num(i)) != u"last-" + tag + num(i)) ++wrong;
        DWORD v = 0, cb = 4;
        if (RegQueryValueExW(own, num(i).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb) !=
                ERROR_SUCCESS ||
            v != DWORD(i))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "values of " << std::string(tag.begin(), tag.end());
    RegCloseKey(own);
    RegCloseKey(shared);
}

TEST(RegTwoProcesses, ConcurrentWritersLoseNothing) {
    pid_t child = m714e::test::spawnChild("RegTwoProcesses.ChildWriter", {"M714E_REG_RACE_CHILD=1"});
    ASSERT_GT(child, 0);

    // Start together: the child says when it is about to write.
    HKEY race = createKey(u"Software\\Race");
    bool ready = false;
    for (int i = 0; i < 20000 && !ready; ++i) {
        DWORD cb = 0;
        ready = RegQueryValueExW(race, u"ChildReady", nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ready);
    DWORD mine = writeAll(u"P");

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    checkAll(u"P");
    checkAll(u"C");
    HKEY shared = createKey(u"Software\\Race\\Shared");
    for (int i = 0; i < kContested; ++i) {
        auto v = getText(shared, u"both" + num(i));
        EXPECT_TRUE(v == u"P1" || v == u"C1") << i;
    }
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(2 * kValues + kContested));
    RegCloseKey(shared);

    // Each common key was created by exactly one of the two.
    DWORD theirs = 0, cb = 4;
    ASSERT_EQ(RegQueryValueExW(race, u"ChildCreated", nullptr, nullptr, reinterpret_cast<BYTE*>(&theirs), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(mine + theirs, DWORD(kKeys));
    RegCloseKey(race);
}

// Runs only as the child of the test above.
TEST(RegTwoProcesses, ChildWriter) {
    if (!std::getenv("M714E_REG_RACE_CHILD") || !std::getenv("M714E_TEST_CHILD"))
        GTEST_SKIP() << "runs as the child of ConcurrentWritersLoseNothing";
    HKEY race = createKey(u"Software\\Race");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(race, u"ChildReady", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    DWORD created = writeAll(u"C");
    ASSERT_EQ(RegSetValueExW(race, u"ChildCreated", 0, REG_DWORD, reinterpret_cast<BYTE*>(&created), 4),
              ERROR_SUCCESS);
    RegCloseKey(race);
}

}  // namespace
