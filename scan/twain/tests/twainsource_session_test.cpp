// The source's session states and codes through the real source manager: which operation each
// state accepts, the condition code each refusal leaves, the one application at a time, events
// for the source's windows and the MSG_XFERREADY notification.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstring>

#include "twain_fixture.h"

namespace m714e::test {
namespace {

enum class Caller { Owner, Other };
enum class Data {
    None,
    CapGetXferCount,
    CapSetXferCount,
    PendingXfers,
    UiHidden,
    UiShown,
    XferGroup,
    MemXfer,
    EventNoWindow,
    Identity,
    CapSetIndicatorsOff,
    CapSetPixelGray,
    NativeXfer,
};

struct Step {
    const char* what;
    Caller caller;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    Data data;
    TW_UINT16 rc;
    int condition;  // the owner's DAT_STATUS of the source right after, -1: not read
};

constexpr int kNotRead = -1;

// Each step in order, from the source just opened (400). The second application's own status
// is the source manager's.
const Step kSteps[] = {
    {"MSG_OPENDS in 400", Caller::Owner, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, Data::Identity, TWRC_FAILURE, kNotRead},
    {"capability MSG_GET in 400", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_GET, Data::CapGetXferCount,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"DAT_IMAGEMEMXFER in 400", Caller::Owner, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, Data::MemXfer, TWRC_FAILURE,
     TWCC_BADPROTOCOL},
    {"DAT_XFERGROUP MSG_SET", Caller::Owner, DG_CONTROL, DAT_XFERGROUP, MSG_SET, Data::XferGroup, TWRC_FAILURE,
     TWCC_BADPROTOCOL},
    {"DAT_XFERGROUP MSG_GET", Caller::Owner, DG_CONTROL, DAT_XFERGROUP, MSG_GET, Data::XferGroup, TWRC_SUCCESS,
     TWCC_SUCCESS},
    {"an unknown DAT", Caller::Owner, DG_CONTROL, 0x0123, MSG_GET, Data::None, TWRC_FAILURE, TWCC_BADPROTOCOL},
    {"an unknown DG", Caller::Owner, 0x0004, DAT_CAPABILITY, MSG_GET, Data::CapGetXferCount, TWRC_FAILURE,
     TWCC_BADPROTOCOL},
    {"capability MSG_GETFIRST", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_GETFIRST, Data::CapGetXferCount,
     TWRC_FAILURE, TWCC_BADPROTOCOL},
    {"MSG_PROCESSEVENT without a source window", Caller::Owner, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT,
     Data::EventNoWindow, TWRC_NOTDSEVENT, kNotRead},
    {"a second application's MSG_OPENDS", Caller::Other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, Data::Identity,
     TWRC_FAILURE, kNotRead},
    {"a second application's capability MSG_GET", Caller::Other, DG_CONTROL, DAT_CAPABILITY, MSG_GET,
     Data::CapGetXferCount, TWRC_FAILURE, TWCC_BADPROTOCOL},
    {"the owner's status once read", Caller::Owner, DG_CONTROL, DAT_STATUS, MSG_GET, Data::None, TWRC_SUCCESS,
     TWCC_SUCCESS},
    {"MSG_ENABLEDS with the dialog: 500", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiShown,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"MSG_ENABLEDS with the dialog in 500", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS,
     Data::UiShown, TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_DISABLEDS with the dialog: 400", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS,
     Data::UiHidden, TWRC_SUCCESS, TWCC_SUCCESS},
    {"MSG_ENDXFER in 400", Caller::Owner, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, Data::PendingXfers,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_DISABLEDS in 400", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, Data::UiHidden,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_ENABLEDS without UI: 600", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiHidden,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"capability MSG_SET in 600", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetXferCount,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"capability MSG_GET in 600", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_GET, Data::CapGetXferCount,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"MSG_ENABLEDS in 600", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiHidden,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_ENDXFER in 600: 500", Caller::Owner, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, Data::PendingXfers,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"capability MSG_SET in 500", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetXferCount,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"capability MSG_GET in 500", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_GET, Data::CapGetXferCount,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"DAT_IMAGEMEMXFER in 500", Caller::Owner, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, Data::MemXfer, TWRC_FAILURE,
     TWCC_BADPROTOCOL},
    {"MSG_ENDXFER in 500", Caller::Owner, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, Data::PendingXfers,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_DISABLEDS in 500: 400", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, Data::UiHidden,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"capability MSG_SET in 400", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetXferCount,
     TWRC_SUCCESS, TWCC_SUCCESS},
    // A page through a native transfer: 700, and back through the pages still to come.
    {"no progress window", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetIndicatorsOff,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"gray pages", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetPixelGray, TWRC_SUCCESS,
     TWCC_SUCCESS},
    {"MSG_ENABLEDS without UI again: 600", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS,
     Data::UiHidden, TWRC_SUCCESS, TWCC_SUCCESS},
    {"DAT_IMAGENATIVEXFER in 600: the page, 700", Caller::Owner, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET,
     Data::NativeXfer, TWRC_XFERDONE, TWCC_SUCCESS},
    {"capability MSG_GET in 700", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_GET, Data::CapGetXferCount,
     TWRC_SUCCESS, TWCC_SUCCESS},
    {"capability MSG_SET in 700", Caller::Owner, DG_CONTROL, DAT_CAPABILITY, MSG_SET, Data::CapSetXferCount,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"DAT_IMAGENATIVEXFER in 700", Caller::Owner, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, Data::NativeXfer,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_ENABLEDS in 700", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiHidden,
     TWRC_FAILURE, TWCC_SEQERROR},
    {"MSG_ENDXFER in 700 with two pages to come: 600", Caller::Owner, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER,
     Data::PendingXfers, TWRC_SUCCESS, TWCC_SUCCESS},
    {"MSG_ENDXFER in 600: 500 again", Caller::Owner, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER,
     Data::PendingXfers, TWRC_SUCCESS, TWCC_SUCCESS},
    {"MSG_DISABLEDS in 500: 400 again", Caller::Owner, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS,
     Data::UiHidden, TWRC_SUCCESS, TWCC_SUCCESS},
};

class StepData {
public:
    explicit StepData(Data kind, const TW_IDENTITY& source) : kind_(kind), identity_(source) {
        switch (kind) {
        case Data::CapGetXferCount: cap_ = TW_CAPABILITY{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr}; break;
        case Data::CapSetXferCount: cap_ = oneValue(CAP_XFERCOUNT, TWTY_INT16, 3); break;
        case Data::CapSetIndicatorsOff: cap_ = oneValue(CAP_INDICATORS, TWTY_BOOL, FALSE); break;
        case Data::CapSetPixelGray: cap_ = oneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY); break;
        case Data::UiHidden: ui_ = TW_USERINTERFACE{FALSE, FALSE, nullptr}; break;
        case Data::UiShown: ui_ = TW_USERINTERFACE{TRUE, FALSE, nullptr}; break;
        case Data::EventNoWindow:
            msg_ = MSG{};
            msg_.message = WM_KEYDOWN;
            event_ = TW_EVENT{&msg_, 0x1234};
            break;
        default: break;
        }
    }
    ~StepData() {
        if (cap_.hContainer) GlobalFree(cap_.hContainer);
        if (bitmap_) GlobalFree(bitmap_);
    }
    static TW_CAPABILITY oneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
        HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(h));
        one->ItemType = type;
        one->Item = value;
        GlobalUnlock(h);
        return TW_CAPABILITY{cap, TWON_ONEVALUE, h};
    }
    void* get() {
        switch (kind_) {
        case Data::CapGetXferCount:
        case Data::CapSetXferCount:
        case Data::CapSetIndicatorsOff:
        case Data::CapSetPixelGray: return &cap_;
        case Data::NativeXfer: return &bitmap_;
        case Data::PendingXfers: return &pending_;
        case Data::UiHidden:
        case Data::UiShown: return &ui_;
        case Data::XferGroup: return &group_;
        case Data::MemXfer: return &memXfer_;
        case Data::EventNoWindow: return &event_;
        case Data::Identity: return &identity_;
        default: return &status_;
        }
    }
    TW_EVENT event_{};
    TW_UINT32 group_ = 0;
    TW_PENDINGXFERS pending_{};
    TW_HANDLE bitmap_ = nullptr;

private:
    Data kind_;
    TW_CAPABILITY cap_{};
    TW_USERINTERFACE ui_{};
    TW_IMAGEMEMXFER memXfer_{};
    TW_STATUS status_{};
    MSG msg_{};
    TW_IDENTITY identity_;
};

TEST_F(TwainSourceTest, EachStateAcceptsItsOperationsAndRefusesTheRestWithExactCodes) {
    device.start();
    auto owner = openApplication();
    auto other = openApplication("Another Application");
    ASSERT_EQ(owner->openSource(kSourceName), TWRC_SUCCESS);

    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        TwainApp& caller = step.caller == Caller::Owner ? *owner : *other;
        StepData data(step.data, owner->source);
        TW_UINT16 rc;
        if (step.dat == DAT_IDENTITY)
            rc = caller.dsm(step.dg, step.dat, step.msg, data.get());
        else
            rc = caller.entry(&caller.identity, &owner->source, step.dg, step.dat, step.msg, data.get());
        EXPECT_EQ(rc, step.rc);
        if (step.data == Data::EventNoWindow) {
            EXPECT_EQ(data.event_.TWMessage, 0x1234) << "TWMessage untouched";
        }
        if (step.data == Data::XferGroup && rc == TWRC_SUCCESS) {
            EXPECT_EQ(data.group_, DG_IMAGE);
        }
        if (step.data == Data::NativeXfer && rc == TWRC_XFERDONE) {
            // The whole glass at 300 dpi in gray: white in the corners, where the chart on the glass has
            // no mark (its marks lie 100/600 inch in) and beyond its right edge.
            ASSERT_NE(data.bitmap_, nullptr);
            const auto* bytes = static_cast<const BYTE*>(GlobalLock(data.bitmap_));
            BITMAPINFOHEADER h;
            std::memcpy(&h, bytes, sizeof h);
            EXPECT_EQ(h.biWidth, 2549);
            EXPECT_EQ(h.biHeight, 3507);
            EXPECT_EQ(h.biBitCount, 8);
            const BYTE* pixels = bytes + sizeof h + 256 * sizeof(RGBQUAD);
            EXPECT_EQ(pixels[0], 0xFF);
            EXPECT_EQ(pixels[2552 * 3506 + 2548], 0xFF);
            GlobalUnlock(data.bitmap_);
        }
        if (step.data == Data::PendingXfers && step.msg == MSG_ENDXFER && rc == TWRC_SUCCESS) {
            EXPECT_EQ(data.pending_.Count, std::strstr(step.what, "two pages") ? 2 : 0);
        }
        if (step.dat == DAT_IDENTITY) {
            // Refused by the source manager, which knows the source's state and holder.
            EXPECT_EQ(caller.condition(), step.caller == Caller::Owner ? TWCC_SEQERROR : TWCC_MAXCONNECTIONS);
            continue;
        }
        if (step.caller == Caller::Other) {
            EXPECT_EQ(other->condition(true), 0xFFFF) << "the source answers nothing to another application";
            EXPECT_EQ(owner->condition(true), TWCC_BADPROTOCOL) << "the session's one condition code";
            EXPECT_EQ(owner->condition(true), TWCC_SUCCESS) << "read once";
            continue;
        }
        if (step.condition != kNotRead) {
            EXPECT_EQ(owner->condition(true), step.condition);
            EXPECT_EQ(owner->condition(true), TWCC_SUCCESS) << "the second DAT_STATUS";
        }
        if (step.msg == MSG_ENABLEDS && rc == TWRC_SUCCESS) {
            // The dialog waits for the user; without it the transfer is ready at once.
            EXPECT_EQ(owner->pumpEvents(), step.data == Data::UiShown ? std::vector<TW_UINT16>{}
                                                                       : std::vector<TW_UINT16>{MSG_XFERREADY});
        }
    }
    ASSERT_EQ(owner->closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(owner->closeSource(), TWRC_FAILURE) << "MSG_CLOSEDS in 300";
    EXPECT_EQ(owner->condition(), TWCC_SEQERROR);
    EXPECT_EQ(other->openSource(kSourceName), TWRC_SUCCESS) << "free for another application once closed";
}

TEST_F(TwainSourceTest, MsgEndXferInSixHundredLeavesNoTransfersAndAReportedCountOfZero) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_PENDINGXFERS pending{0xAAAA, 0};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, TW_UINT16(-1)) << "in 500: as long as the feeder has originals";
}

TEST_F(TwainSourceTest, ListsTheScannerBesideAnotherSourceOnlyOnceTheManagerIsOpen) {
    installTestSource();
    auto app = std::make_unique<TwainApp>();
    TW_IDENTITY id{};
    EXPECT_EQ(app->dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
    EXPECT_EQ(app->condition(), TWCC_SEQERROR);
    ASSERT_EQ(app->openManager(), TWRC_SUCCESS);
    std::vector<std::string> names;
    for (TW_UINT16 msg = MSG_GETFIRST; app->dsm(DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS; msg = MSG_GETNEXT) {
        names.push_back(id.ProductName);
        if (names.back() == kSourceName) {
            EXPECT_STREQ(id.Manufacturer, "Corvane International, Inc.");
            EXPECT_STREQ(id.ProductFamily, "Corvane M714e");
            EXPECT_STREQ(id.Version.Info, "1.00");
            EXPECT_EQ(id.Version.MajorNum, 1);
            EXPECT_EQ(id.Version.MinorNum, 0);
            EXPECT_EQ(id.Version.Language, 68);
            EXPECT_EQ(id.Version.Country, 81);
            EXPECT_EQ(id.ProtocolMajor, 1);
            EXPECT_EQ(id.ProtocolMinor, 8);
            const TW_UINT32 groups = id.SupportedGroups;  // by value: the record is packed
            EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{kSourceName, kTestSourceName}));
}

}  // namespace
}  // namespace m714e::test
