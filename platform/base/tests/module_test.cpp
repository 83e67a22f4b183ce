// LoadLibrary, GetProcAddress, FreeLibrary and the module queries, over the test modules built
// beside this program (tests/modules).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "modcount.h"
#include "modsub.h"

namespace {

using AddFn = int (*)(int, int);
using IntFn = int (*)();

// An export as the function type it has; void(*)() is the one type GCC lets any function
// pointer pass through without a cast warning.
template <class Fn>
Fn bind(HMODULE h, LPCSTR name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(h, name)));
}

std::filesystem::path binDir() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

// The Windows form of a host path outside the simulated machine: Z:\ is the Linux root.
std::u16string zPath(const std::filesystem::path& p) {
    std::u16string out = u"Z:";
    for (char c : p.string()) out += c == '/' ? u'\\' : static_cast<char16_t>(c);
    return out;
}

int sibValue(HMODULE h) {
    auto fn = bind<IntFn>(h, "modsib_value");
    return fn ? fn() : -1;
}

// A handle is the load base, where the module's ELF header is mapped.
bool pointsAtImageHeader(HMODULE h) { return h && std::memcmp(reinterpret_cast<const void*>(h), "\x7f" "ELF", 4) == 0; }

TEST(Loader, FindsModuleBesideCallerUnderAnySpelling) {
    HMODULE first = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(first, nullptr) << GetLastError();
    EXPECT_TRUE(pointsAtImageHeader(first));
    for (const char16_t* name : {u"MODTEST.DLL", u"modtest", u"ModTest.Dll", u"modtest.so"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        HMODULE again = LoadLibraryW(name);
        EXPECT_EQ(again, first);
        EXPECT_TRUE(FreeLibrary(again));
    }
    EXPECT_EQ(LoadLibraryA("modtest.dll"), first);
    // Called through its address, the function finds its caller by return address.
    HMODULE(WINAPI * byAddress)(LPCWSTR) = &LoadLibraryW;
    EXPECT_EQ(byAddress(u"modtest.dll"), first);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeLibrary(first));
}

TEST(Exports, BindsByNameAndByOrdinal) {
    HMODULE h = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(h, nullptr);
    auto add = bind<AddFn>(h, "modtest_add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(bind<AddFn>(h, MAKEINTRESOURCEA(1)), add);
    auto version = bind<IntFn>(h, MAKEINTRESOURCEA(2));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 7);
    FreeLibrary(h);
}

TEST(Exports, MissingExportsFailWithProcNotFound) {
    HMODULE h = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(h, nullptr);
    // modcount_attach is visible through modtest's dependency, but is no export of modtest.
    const LPCSTR names[] = {"no_such_export", "", "modcount_attach", MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(0)};
    for (LPCSTR name : names) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(h, name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    // modsib has no ordinal table at all.
    HMODULE sib = LoadLibraryW(u"modsib.dll");
    ASSERT_NE(sib, nullptr);
    EXPECT_EQ(GetProcAddress(sib, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    FreeLibrary(sib);
    FreeLibrary(h);
}

TEST(Loader, FailuresSetTheWindowsErrorWithoutCrashing) {
    struct Case {
        const char16_t* name;
        DWORD error;
    } cases[] = {
        {u"nosuch.dll", ERROR_MOD_NOT_FOUND},
        {u"nosuch", ERROR_MOD_NOT_FOUND},
        {u"", ERROR_MOD_NOT_FOUND},
        {u"modjunk.dll", ERROR_BAD_EXE_FORMAT},
        {u"base_module_test.", ERROR_BAD_EXE_FORMAT},  // the program itself: no module to load
        {u"modfail.dll", ERROR_DLL_INIT_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibraryExW(u"modtest.dll", reinterpret_cast<HANDLE>(4), 0), nullptr);
    EXPECT_EQ(LoadLibraryExW(u"modtest.dll", nullptr, 0x80000000), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Loader, RefusedAttachIsDetachedAndUnloaded) {
    const LONG attach = modcount_fail_attach, detach = modcount_fail_detach;
    EXPECT_EQ(LoadLibraryW(u"modfail.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(modcount_fail_attach, attach + 1);
    EXPECT_EQ(modcount_fail_detach, detach + 1);
    EXPECT_EQ(GetModuleHandleW(u"modfail.dll"), nullptr);
}

TEST(Unload, DetachRunsOnceAtTheLastReference) {
    const LONG attach = modcount_attach, detach = modcount_detach;
    HMODULE a = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(a, nullptr);
    HMODULE b = LoadLibraryW(u"modtest.dll");
    EXPECT_EQ(a, b);
    EXPECT_EQ(modcount_attach, attach + 1);
    EXPECT_EQ(modcount_instance, a);
    EXPECT_TRUE(modcount_self_found) << "GetModuleHandleW/GetProcAddress from inside DllMain";

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(modcount_detach, detach);
    EXPECT_EQ(GetModuleHandleW(u"modtest.dll"), a);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(modcount_detach, detach + 1);
    EXPECT_EQ(GetModuleHandleW(u"modtest"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // Loaded again, it is a fresh module and attaches again.
    HMODULE c = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(modcount_attach, attach + 2);
    EXPECT_TRUE(FreeLibrary(c));
    EXPECT_EQ(modcount_detach, detach + 2);
}

// A module freed to its last reference is gone for its callers even where the dynamic linker
// keeps it mapped (here, for the thread-local object this thread touched), and a new load
// attaches it afresh.
TEST(Unload, AModuleKeptMappedPastItsLastReferenceIsGoneAndLoadsAfresh) {
    const LONG attach = modcount_attach, detach = modcount_detach;
    HMODULE a = LoadLibraryW(u"modlinger.dll");
    ASSERT_NE(a, nullptr);
    auto touch = reinterpret_cast<int (*)()>(GetProcAddress(a, "modlinger_touch"));
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch(), 4);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(modcount_detach, detach + 1);
    EXPECT_EQ(GetModuleHandleW(u"modlinger.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    HMODULE held = nullptr;
    EXPECT_FALSE(GetModuleHandleExW(0, u"modlinger.dll", &held));
    EXPECT_EQ(held, nullptr);

    HMODULE b = LoadLibraryW(u"modlinger.dll");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(modcount_attach, attach + 2);
    EXPECT_EQ(GetModuleHandleW(u"modlinger"), b);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(modcount_detach, detach + 2);
    EXPECT_EQ(GetModuleHandleW(u"modlinger"), nullptr);
}

// A thread that frees the module it runs in keeps it mapped until it has left the module's
// code: the caller's own reference may go first, and the module is gone once the thread ends.
TEST(Unload, FreeLibraryAndExitThreadUnloadsAfterTheThreadLeaves) {
    const LONG detach = modcount_detach;
    HMODULE h = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(h, nullptr);
    auto start = reinterpret_cast<HANDLE (*)(HANDLE)>(GetProcAddress(h, "modtest_free_on_thread"));
    ASSERT_NE(start, nullptr);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = start(gate);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"modtest.dll"), h) << "the thread's reference keeps it";
    SetEvent(gate);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(GetModuleHandleW(u"modtest.dll"), nullptr);
    EXPECT_EQ(modcount_detach, detach + 1);
    CloseHandle(thread);
    CloseHandle(gate);
}

TEST(Unload, RejectsWhatIsNoModule) {
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10000))));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    int local = 0;
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "modtest_add"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(LoadFlags, DataFileLoadRunsNoCodeAndBindsNothing) {
    const LONG attach = modcount_attach, detach = modcount_detach;
    for (DWORD flags : {LOAD_LIBRARY_AS_DATAFILE, LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE, LOAD_LIBRARY_AS_IMAGE_RESOURCE}) {
        HMODULE h = LoadLibraryExW(u"modtest.dll", nullptr, flags);
        ASSERT_NE(h, nullptr) << GetLastError();
        EXPECT_TRUE(LDR_IS_RESOURCE(h));
        EXPECT_EQ(LDR_IS_IMAGEMAPPING(h), flags == LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        EXPECT_EQ(GetProcAddress(h, "modtest_add"), nullptr);
        EXPECT_EQ(GetModuleHandleW(u"modtest.dll"), nullptr) << "a data file is no loaded module";
        EXPECT_TRUE(FreeLibrary(h));
    }
    EXPECT_EQ(modcount_attach, attach);
    EXPECT_EQ(modcount_detach, detach);
}

TEST(LoadFlags, DontResolveSkipsDllMainButBinds) {
    const LONG attach = modcount_attach, detach = modcount_detach;
    HMODULE h = LoadLibraryExW(u"modtest.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(LDR_IS_RESOURCE(h));
    EXPECT_NE(GetProcAddress(h, "modtest_add"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(modcount_attach, attach);
    EXPECT_EQ(modcount_detach, detach);
}

TEST(Loader, BareNameIsLookedForBesideTheCallingModuleFirst) {
    HMODULE mine = LoadLibraryW(u"modsib.dll");
    HMODULE theirs = modsub_load(u"modsib.dll");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(sibValue(mine), 1);
    EXPECT_EQ(sibValue(theirs), 2);
    // Nothing beside modsub of that name: the executable's folder comes next.
    HMODULE test = modsub_load(u"modtest.dll");
    EXPECT_EQ(test, GetModuleHandleW(u"modtest.dll"));
    EXPECT_NE(test, nullptr);
    FreeLibrary(test);
    FreeLibrary(theirs);
    FreeLibrary(mine);
}

TEST(ModuleFileName, GivesTheModulesRealPathInWindowsForm) {
    HMODULE h = LoadLibraryW(u"MODTEST");
    ASSERT_NE(h, nullptr);
    const std::u16string expected = zPath(binDir() / "modtest.so");
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(h, buffer, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);

    const std::u16string self = zPath(std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), self.size());
    EXPECT_EQ(std::u16string(buffer), self);

    // Too small: as much as fits, terminated, the buffer's size and ERROR_INSUFFICIENT_BUFFER.
    const DWORD n = static_cast<DWORD>(expected.size());
    for (DWORD size : {DWORD(1), DWORD(5), n}) {
        SCOPED_TRACE(size);
        std::u16string out(size + 1, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(h, out.data(), size), size);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(out.substr(0, size - 1), expected.substr(0, size - 1));
        EXPECT_EQ(out[size - 1], u'\0');
        EXPECT_EQ(out[size], u'#');
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(h, buffer, n + 1), n);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    char narrow[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(h, narrow, MAX_PATH), n);
    EXPECT_EQ(std::u16string(narrow, narrow + n), expected);
    FreeLibrary(h);
}

TEST(ModuleHandle, FindsLoadedModulesAndTheExecutable) {
    HMODULE exe = GetModuleHandleW(nullptr);
    EXPECT_TRUE(pointsAtImageHeader(exe));
    EXPECT_EQ(GetModuleHandleA(nullptr), exe);
    EXPECT_EQ(GetModuleHandleW(u"base_module_test.exe"), exe);
    // Linked at build time, found with or without the extension.
    HMODULE counts = GetModuleHandleW(u"modcount.dll");
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"MODCOUNT"), counts);
    EXPECT_EQ(GetModuleHandleA("modcount"), counts);
    EXPECT_EQ(GetModuleHandleW(u"plat_base.dll"), GetModuleHandleW(u"plat_base"));
    EXPECT_EQ(GetModuleHandleW(u"not_loaded.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleHandleEx, FromAddressGivesTheModuleOfAFunction) {
    HMODULE test = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(test, nullptr);
    struct Case {
        const void* address;
        HMODULE expected;
    } cases[] = {
        {reinterpret_cast<const void*>(&binDir), GetModuleHandleW(nullptr)},
        {reinterpret_cast<const void*>(GetProcAddress(test, "modtest_add")), test},
        {reinterpret_cast<const void*>(&modsub_load), GetModuleHandleW(u"modsub.dll")},
        // Not &LoadLibraryW: in the executable that is the address of its own import stub.
        {reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleW(u"plat_base"), "LoadLibraryW")),
         GetModuleHandleW(u"plat_base.dll")},
    };
    for (const auto& c : cases) {
        HMODULE h = nullptr;
        ASSERT_NE(c.expected, nullptr);
        EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       static_cast<LPCWSTR>(c.address), &h));
        EXPECT_EQ(h, c.expected);
    }
    auto heap = std::make_unique<int>(0);
    HMODULE h = reinterpret_cast<HMODULE>(1);
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(heap.get()), &h));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    nullptr, &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetModuleHandleExW(0, nullptr, nullptr));
    FreeLibrary(test);
}

TEST(ModuleHandleEx, TakesAReferenceUnlessAskedNotTo) {
    const LONG detach = modcount_detach;
    HMODULE h = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(h, nullptr);
    auto add = reinterpret_cast<const WCHAR*>(GetProcAddress(h, "modtest_add"));
    HMODULE viaAddress = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, add, &viaAddress));
    EXPECT_EQ(viaAddress, h);
    HMODULE unchanged = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, u"modtest.dll", &unchanged));
    EXPECT_EQ(unchanged, h);

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(modcount_detach, detach) << "the reference GetModuleHandleExW took keeps it loaded";
    EXPECT_TRUE(FreeLibrary(viaAddress));
    EXPECT_EQ(modcount_detach, detach + 1);
}

TEST(ThreadCalls, AcceptsLoadedModulesOnly) {
    HMODULE h = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(DisableThreadLibraryCalls(h));
    FreeLibrary(h);
    EXPECT_FALSE(DisableThreadLibraryCalls(nullptr));
}

// Through the Windows path mapping: Z:\ is the Linux root.
TEST(Loader, LoadsByWindowsPath) {
    HMODULE bare = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(bare, nullptr);
    const std::u16string dir = zPath(binDir());
    for (const std::u16string& path : {dir + u"\\modtest.so", dir + u"\\MODTEST.DLL", dir + u"/modtest"}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        HMODULE h = LoadLibraryW(path.c_str());
        EXPECT_EQ(h, bare);
        if (h) FreeLibrary(h);
    }
    EXPECT_EQ(GetModuleHandleW((dir + u"\\modtest.dll").c_str()), bare);
    // The subfolder's modsib by path, though a bare name from here gives bin's.
    HMODULE sub = LoadLibraryW((dir + u"\\modsub\\modsib.dll").c_str());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sibValue(sub), 2);
    FreeLibrary(sub);
    EXPECT_EQ(LoadLibraryW((dir + u"\\modsub\\modtest.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    FreeLibrary(bare);
}

}  // namespace
