// The source manager as applications and sources reach it: TWAIN_32 loaded by name, its states,
// the listing of the "*.ds" files of the machine, ids, the one-application rule for a source and
// notifications that come back through the application's message loop.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "twain_app.h"

namespace m714e::test {
namespace {

TEST(SourceManager, ExportsItsEntryByNameAndByOrdinalOne) {
    HMODULE first = LoadLibraryA("TWAIN_32.DLL");
    ASSERT_NE(first, nullptr);
    HMODULE second = LoadLibraryA("twain_32.dll");
    EXPECT_EQ(second, first) << "every module of the process gets the one instance";
    EXPECT_NE(GetProcAddress(first, "DSM_Entry"), nullptr);
    EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCEA(1)), GetProcAddress(first, "DSM_Entry"));
    FreeLibrary(second);
    FreeLibrary(first);
}

TEST(SourceManager, RefusesSourceCallsBeforeItIsOpened) {
    installTestSource();
    TwainApp app;
    ASSERT_TRUE(app.loaded());
    struct Case {
        TW_UINT16 msg;
        const char* name;
    };
    for (const Case& c : {Case{MSG_GETFIRST, "GETFIRST"}, Case{MSG_GETNEXT, "GETNEXT"},
                          Case{MSG_GETDEFAULT, "GETDEFAULT"}, Case{MSG_OPENDS, "OPENDS"}}) {
        TW_IDENTITY id{};
        EXPECT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, c.msg, &id), TWRC_FAILURE) << c.name;
        EXPECT_EQ(app.condition(), TWCC_SEQERROR) << c.name;
    }
    EXPECT_EQ(app.dsm(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app.window), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_SEQERROR);
}

TEST(SourceManager, OpensWithAWindowOnlyAndGivesTheApplicationAnId) {
    TwainApp app;
    HWND none = nullptr;
    EXPECT_EQ(app.dsm(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &none), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BADVALUE);
    ASSERT_EQ(app.openManager(), TWRC_SUCCESS);
    EXPECT_NE(app.identity.Id, 0u);
    EXPECT_EQ(app.openManager(), TWRC_FAILURE) << "state 3 already";
    EXPECT_EQ(app.condition(), TWCC_SEQERROR);
    EXPECT_EQ(app.condition(), TWCC_SUCCESS) << "read once, then cleared";
    TwainApp other("Another Application");
    ASSERT_EQ(other.openManager(), TWRC_SUCCESS);
    EXPECT_NE(other.identity.Id, app.identity.Id);
}

TEST(SourceManager, ListsTheSourcesOfTheMachineAndOpensOneByName) {
    installTestSource();
    TwainApp app;
    ASSERT_EQ(app.openManager(), TWRC_SUCCESS);
    TW_IDENTITY id{};
    ASSERT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, kTestSourceName);
    EXPECT_EQ(id.Version.MajorNum, 2);
    EXPECT_STREQ(id.Version.Info, "2.5 test");
    EXPECT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
    TW_IDENTITY byDefault{};
    ASSERT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &byDefault), TWRC_SUCCESS);
    EXPECT_STREQ(byDefault.ProductName, kTestSourceName);
    ASSERT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &byDefault), TWRC_SUCCESS)
        << "no dialog: the default";

    EXPECT_EQ(app.openSource("No Such Source"), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_NODS);
    ASSERT_EQ(app.openSource(""), TWRC_SUCCESS) << "an empty name opens the default source";
    EXPECT_STREQ(app.source.ProductName, kTestSourceName);
    ASSERT_EQ(app.closeSource(), TWRC_SUCCESS);
    ASSERT_EQ(app.openSource(kTestSourceName), TWRC_SUCCESS);
    EXPECT_NE(app.source.Id, 0u);
    EXPECT_NE(app.source.Id, app.identity.Id);
    EXPECT_EQ(app.dsm(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app.window), TWRC_FAILURE)
        << "a source is still open";
    EXPECT_EQ(app.condition(), TWCC_SEQERROR);
    TW_IDENTITY opened = app.source;
    app.source.Id += 100;
    EXPECT_EQ(app.closeSource(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BADDEST) << "not a source it opened";
    app.source = opened;
    EXPECT_EQ(app.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(app.closeSource(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_SEQERROR) << "state 3: nothing to close";
}

TEST(SourceManager, ANotificationReachesTheApplicationsNextProcessEvent) {
    installTestSource();
    TwainApp app;
    ASSERT_EQ(app.openManager(), TWRC_SUCCESS);
    ASSERT_EQ(app.openSource(kTestSourceName), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app.window};
    // The source loads TWAIN_32 once more and sends through that load.
    ASSERT_EQ(app.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(app.pumpEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
    EXPECT_TRUE(app.pumpEvents().empty());
}

TEST(SourceManager, RefusesNotificationsForAnApplicationThatDoesNotHoldTheSource) {
    installTestSource();
    TwainApp app, other("Another Application");
    ASSERT_EQ(app.openManager(), TWRC_SUCCESS);
    ASSERT_EQ(other.openManager(), TWRC_SUCCESS);
    ASSERT_EQ(app.openSource(kTestSourceName), TWRC_SUCCESS);
    EXPECT_EQ(app.entry(&app.source, &other.identity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.entry(&app.source, &app.identity, DG_CONTROL, DAT_NULL, MSG_ENABLEDS, nullptr), TWRC_FAILURE);
    EXPECT_TRUE(other.pumpEvents().empty());
    EXPECT_TRUE(app.pumpEvents().empty());
}

TEST(SourceManager, ASourceHeldByOneApplicationIsRefusedToAnother) {
    installTestSource();
    TwainApp app, other("Another Application");
    ASSERT_EQ(app.openManager(), TWRC_SUCCESS);
    ASSERT_EQ(other.openManager(), TWRC_SUCCESS);
    ASSERT_EQ(app.openSource(kTestSourceName), TWRC_SUCCESS);
    EXPECT_EQ(other.openSource(kTestSourceName), TWRC_FAILURE);
    EXPECT_EQ(other.condition(), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(other.openSource(""), TWRC_FAILURE) << "the default source is the one held";
    EXPECT_EQ(other.condition(), TWCC_MAXCONNECTIONS);
    ASSERT_EQ(app.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(other.openSource(kTestSourceName), TWRC_SUCCESS) << "free again once closed";
}

}  // namespace
}  // namespace m714e::test
