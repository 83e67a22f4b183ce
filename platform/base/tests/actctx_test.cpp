// Activation contexts from manifest resources (actctx_test.rc in this program, modtest and
// modsib beside it) and the per-thread stack of their activations.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "win/plat_actctx.h"

namespace {

HMODULE self() { return GetModuleHandleW(nullptr); }

ACTCTXW fromModule(HMODULE module, WORD resource) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    request.lpResourceName = MAKEINTRESOURCEW(resource);
    request.hModule = module;
    return request;
}

HANDLE create(WORD resource) {
    const ACTCTXW request = fromModule(self(), resource);
    return CreateActCtxW(&request);
}

std::string show(const std::u16string& s) { return std::string(s.begin(), s.end()); }

std::u16string currentName() {
    HANDLE current = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(GetCurrentActCtx(&current));
    if (!current) return u"(none)";
    plat::ActCtxRecord record;
    EXPECT_TRUE(plat::actCtxRecord(current, record));
    ReleaseActCtx(current);
    return record.identity.name;
}

DWORD raisedBy(DWORD flags, ULONG_PTR cookie) {
    try {
        (void)DeactivateActCtx(flags, cookie);
    } catch (const plat::RaisedStatus& raised) {
        return raised.code;
    }
    return 0;
}

TEST(ActCtx, RecordsTheManifestsIdentityAndDependencies) {
    HANDLE context = create(2);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    plat::ActCtxRecord record;
    ASSERT_TRUE(plat::actCtxRecord(context, record));
    ASSERT_TRUE(record.hasIdentity);
    EXPECT_EQ(show(record.identity.name), "M714e.Tests.ActCtx");
    EXPECT_EQ(show(record.identity.version), "1.2.3.4");
    EXPECT_EQ(show(record.identity.type), "win32");
    EXPECT_EQ(show(record.identity.processorArchitecture), "amd64");
    ASSERT_EQ(record.dependencies.size(), 1u);
    const plat::AssemblyIdentity& controls = record.dependencies[0];
    EXPECT_EQ(show(controls.name), "Microsoft.Windows.Common-Controls");
    EXPECT_EQ(show(controls.version), "6.0.0.0");
    EXPECT_EQ(show(controls.publicKeyToken), "6595b64144ccf1df");
    EXPECT_EQ(show(controls.language), "*");
    ReleaseActCtx(context);
    EXPECT_FALSE(plat::actCtxRecord(context, record)) << "the last reference took the context";

    // The manifest's language as FindResourceExW picks it.
    ACTCTXW german = fromModule(self(), 2);
    german.dwFlags |= ACTCTX_FLAG_LANGID_VALID;
    german.wLangId = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    context = CreateActCtxW(&german);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(plat::actCtxRecord(context, record));
    EXPECT_EQ(show(record.identity.name), "M714e.Tests.ActCtx.de");
    EXPECT_TRUE(record.dependencies.empty());
    ReleaseActCtx(context);

    // A manifest may declare no identity of its own; prefixed element names are read by their
    // local names.
    context = create(3);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(plat::actCtxRecord(context, record));
    EXPECT_FALSE(record.hasIdentity);
    ReleaseActCtx(context);
}

TEST(ActCtx, RefusesWhatWindowsRefuses) {
    struct Case {
        const char* what;
        ACTCTXW request;
        DWORD error;
    };
    auto with = [](ACTCTXW r, auto change) {
        change(r);
        return r;
    };
    const ACTCTXW own = fromModule(self(), 2);
    auto source = [](LPCWSTR file) {
        ACTCTXW r{};
        r.cbSize = sizeof r;
        r.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        r.lpSource = file;
        r.lpResourceName = ISOLATIONAWARE_MANIFEST_RESOURCE_ID;
        return r;
    };
    const Case cases[] = {
        {"unclosed elements", fromModule(self(), 4), ERROR_SXS_CANT_GEN_ACTCTX},
        {"a three-part version", fromModule(self(), 5), ERROR_SXS_CANT_GEN_ACTCTX},
        {"a dependency without version", fromModule(self(), 6), ERROR_SXS_CANT_GEN_ACTCTX},
        {"no assembly root", fromModule(self(), 7), ERROR_SXS_CANT_GEN_ACTCTX},
        {"an unknown entity", fromModule(self(), 8), ERROR_SXS_CANT_GEN_ACTCTX},
        {"no manifest of that id", fromModule(self(), 9), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a module without manifests", source(u"modtest.dll"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"a module without resources", source(u"modsib.dll"), ERROR_RESOURCE_DATA_NOT_FOUND},
        {"a source that is missing", source(u"no_such_module.dll"), ERROR_MOD_NOT_FOUND},
        {"a short size", with(own, [](ACTCTXW& r) { r.cbSize = 40; }), ERROR_INVALID_PARAMETER},
        {"an unknown flag", with(own, [](ACTCTXW& r) { r.dwFlags |= 0x100; }), ERROR_INVALID_PARAMETER},
        {"no module", with(own, [](ACTCTXW& r) { r.hModule = nullptr; }), ERROR_INVALID_PARAMETER},
        {"no source", with(own, [](ACTCTXW& r) { r.dwFlags &= ~ACTCTX_FLAG_HMODULE_VALID; }),
         ERROR_INVALID_PARAMETER},
        {"no resource name", with(own, [](ACTCTXW& r) { r.lpResourceName = nullptr; }), ERROR_INVALID_PARAMETER},
        {"the process default",
         with(own, [](ACTCTXW& r) { r.dwFlags |= ACTCTX_FLAG_SET_PROCESS_DEFAULT; }), ERROR_NOT_SUPPORTED},
        {"an assembly reference",
         with(own, [](ACTCTXW& r) { r.dwFlags |= ACTCTX_FLAG_SOURCE_IS_ASSEMBLYREF; }), ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateActCtxW(&c.request), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    SetLastError(0);
    EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(ActCtx, ActivationsStackPerThreadAndLeaveInOrder) {
    HANDLE outer = create(2);
    ASSERT_NE(outer, INVALID_HANDLE_VALUE);
    HANDLE inner = create(3);
    ASSERT_NE(inner, INVALID_HANDLE_VALUE);
    EXPECT_EQ(show(currentName()), "(none)");

    ULONG_PTR first = 0, second = 0, none = 0;
    ASSERT_TRUE(ActivateActCtx(outer, &first));
    ASSERT_TRUE(ActivateActCtx(inner, &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(show(currentName()), "") << "inner declares no identity";

    // Out of order: the older frame raises and nothing is popped.
    EXPECT_EQ(raisedBy(0, first), DWORD(STATUS_SXS_EARLY_DEACTIVATION));
    EXPECT_EQ(raisedBy(0, 0), DWORD(STATUS_SXS_INVALID_DEACTIVATION));
    EXPECT_EQ(raisedBy(0, second + 1000), DWORD(STATUS_SXS_INVALID_DEACTIVATION));
    EXPECT_EQ(show(currentName()), "");

    // Another thread holds none of these frames.
    std::thread([&] {
        EXPECT_EQ(show(currentName()), "(none)");
        EXPECT_EQ(raisedBy(0, second), DWORD(STATUS_SXS_INVALID_DEACTIVATION));
    }).join();

    SetLastError(0);
    EXPECT_FALSE(DeactivateActCtx(2, second));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(DeactivateActCtx(0, second));
    EXPECT_EQ(show(currentName()), "M714e.Tests.ActCtx");
    EXPECT_EQ(raisedBy(0, second), DWORD(STATUS_SXS_INVALID_DEACTIVATION)) << "a cookie is given back once";

    // The process default can be activated over a context, hiding it.
    ASSERT_TRUE(ActivateActCtx(nullptr, &none));
    EXPECT_EQ(show(currentName()), "(none)");
    EXPECT_TRUE(DeactivateActCtx(0, none));
    EXPECT_TRUE(DeactivateActCtx(0, first));
    EXPECT_EQ(show(currentName()), "(none)");

    // Forced early deactivation pops the frame with everything above it.
    ASSERT_TRUE(ActivateActCtx(outer, &first));
    ASSERT_TRUE(ActivateActCtx(inner, &second));
    ASSERT_TRUE(ActivateActCtx(outer, &none));
    EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, second));
    EXPECT_EQ(show(currentName()), "M714e.Tests.ActCtx");
    EXPECT_EQ(raisedBy(0, none), DWORD(STATUS_SXS_INVALID_DEACTIVATION));
    EXPECT_TRUE(DeactivateActCtx(0, first));

    ReleaseActCtx(inner);
    ReleaseActCtx(outer);
}

TEST(ActCtx, AnActivationHoldsItsContext) {
    HANDLE context = create(2);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ULONG_PTR cookie = 0;
    SetLastError(0);
    EXPECT_FALSE(ActivateActCtx(context, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetCurrentActCtx(nullptr));

    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    ReleaseActCtx(context);
    plat::ActCtxRecord record;
    EXPECT_TRUE(plat::actCtxRecord(context, record)) << "the activation keeps it";
    HANDLE current = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, context);
    ReleaseActCtx(current);
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    EXPECT_FALSE(plat::actCtxRecord(context, record)) << "its last reference went with the frame";
    SetLastError(0);
    EXPECT_FALSE(ActivateActCtx(context, &cookie)) << "a released handle is no context";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // The host setting that makes activations fail leaves the context as it was.
    context = create(2);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    setenv("M714E_ACTIVATION_FAILS", "1", 1);
    SetLastError(0);
    EXPECT_FALSE(ActivateActCtx(context, &cookie));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    ULONG_PTR none = 0;
    EXPECT_TRUE(ActivateActCtx(nullptr, &none)) << "the process default needs no context";
    EXPECT_TRUE(DeactivateActCtx(0, none));
    unsetenv("M714E_ACTIVATION_FAILS");
    EXPECT_EQ(currentName(), u"(none)");
    ReleaseActCtx(context);
    EXPECT_FALSE(plat::actCtxRecord(context, record)) << "the failed activation took no reference";

    // A thread that ends with frames left gives their references back.
    context = create(2);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    std::thread([&] { EXPECT_TRUE(ActivateActCtx(context, &cookie)); }).join();
    ReleaseActCtx(context);
    EXPECT_FALSE(plat::actCtxRecord(context, record));
}

}  // namespace

namespace {

TEST(ActCtx, QueryAndSectionLookUpAnswerTheActiveContext) {
    HANDLE context = create(2);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ACTIVATION_CONTEXT_BASIC_INFORMATION info{};
    SIZE_T needed = 0;
    EXPECT_FALSE(QueryActCtxW(QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX, nullptr, nullptr, ActivationContextBasicInformation,
                              &info, sizeof info - 1, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, sizeof info);
    ASSERT_TRUE(QueryActCtxW(QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX, nullptr, nullptr, ActivationContextBasicInformation,
                             &info, sizeof info, &needed));
    EXPECT_EQ(info.hActCtx, nullptr) << "nothing active yet";

    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof data;
    EXPECT_FALSE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION,
                                          u"M714e.Tests.ActCtx", &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SXS_SECTION_NOT_FOUND));

    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    ASSERT_TRUE(QueryActCtxW(QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX | QUERY_ACTCTX_FLAG_NO_ADDREF, nullptr, nullptr,
                             ActivationContextBasicInformation, &info, sizeof info, nullptr));
    EXPECT_EQ(info.hActCtx, context);
    struct Case {
        ULONG section;
        const char16_t* name;
        ULONG roster;  // 0: not found
    } cases[] = {
        {ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION, u"m714e.tests.actctx", 1},
        {ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION, u"Microsoft.Windows.Common-Controls", 2},
        {ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION, u"Other.Assembly", 0},
        {ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, u"comctl32.dll", 0},
    };
    for (const Case& c : cases) {
        data = ACTCTX_SECTION_KEYED_DATA{};
        data.cbSize = sizeof data;
        const BOOL found = FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr, c.section, c.name,
                                                    &data);
        EXPECT_EQ(found != FALSE, c.roster != 0) << show(c.name);
        if (!found) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SXS_KEY_NOT_FOUND));
            continue;
        }
        EXPECT_EQ(data.ulAssemblyRosterIndex, c.roster);
        EXPECT_EQ(data.hActCtx, context);
        ReleaseActCtx(data.hActCtx);
    }
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    ReleaseActCtx(context);
}

}  // namespace
