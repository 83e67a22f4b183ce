// setupcore's activation context: made once from its manifest resource 2, naming the version-6
// common controls as its dependency; other resources give no context.
#include <gtest/gtest.h>

#include <windows.h>

#include "ActivationContext.h"
#include "ZantoUtilities.h"

namespace {

// The roster index under which the active context lists the assembly, 0 when it does not.
ULONG rosterOf(const WCHAR* assembly) {
    ACTCTX_SECTION_KEYED_DATA data = {};
    data.cbSize = sizeof data;
    if (!FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION, assembly, &data)) return 0;
    return data.ulAssemblyRosterIndex;
}

TEST(ActivationContext, SetupCoresManifestNamesTheCommonControlsOnce) {
    HINSTANCE module = ZantoUtilities::GetSetupCoreModule();
    ASSERT_NE(module, nullptr);
    void* context = INVALID_HANDLE_VALUE;
    void* made = GetMyActivationContext(module, &context);
    ASSERT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(made, context);
    EXPECT_TRUE(CreateMyActivationContext(module, &context));
    EXPECT_EQ(context, made) << "a context already made is kept";

    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    EXPECT_EQ(rosterOf(WTEXT("M714e.Setup.Core")), 1u);
    EXPECT_EQ(rosterOf(WTEXT("Microsoft.Windows.Common-Controls")), 2u);
    ACTIVATION_CONTEXT_BASIC_INFORMATION info = {};
    ASSERT_TRUE(QueryActCtxW(QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX | QUERY_ACTCTX_FLAG_NO_ADDREF, nullptr, nullptr,
                             ActivationContextBasicInformation, &info, sizeof info, nullptr));
    EXPECT_EQ(info.hActCtx, context);
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    ReleaseActCtx(context);
}

TEST(ActivationContext, AResourceThatIsNoManifestGivesNone) {
    HINSTANCE module = ZantoUtilities::GetSetupCoreModule();
    EXPECT_EQ(CreateActivationContextFromResource(module, MAKEINTRESOURCEW(99)), INVALID_HANDLE_VALUE);
    // The test program carries no manifest of its own.
    void* context = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(CreateMyActivationContext(GetModuleHandleW(nullptr), &context));
    EXPECT_EQ(context, INVALID_HANDLE_VALUE);
}

TEST(ActivationContext, TheScopeActivatesSetupCoresContextForItsLength) {
    EXPECT_EQ(rosterOf(WTEXT("Microsoft.Windows.Common-Controls")), 0u);
    {
        ZantoUtilities::SetupCoreActivationScope scope;
        EXPECT_EQ(rosterOf(WTEXT("Microsoft.Windows.Common-Controls")), 2u);
    }
    EXPECT_EQ(rosterOf(WTEXT("Microsoft.Windows.Common-Controls")), 0u);
}

}  // namespace
