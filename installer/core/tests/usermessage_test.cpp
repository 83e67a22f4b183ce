// UserMessage's flags, texts and associated exceptions, JobTicketUserMessage's choice of message,
// and the boxes themselves as the windowing layer's recorder answers them and draws them.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ResourceLoader.h"
#include "UserMessage.h"
#include "ZantoException.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "setupcore_test_helpers.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;

namespace {

// A message of the library's abstract class, as its callers make one.
class PlainMessage : public UserMessage {
public:
    using UserMessage::UserMessage;
    std::unique_ptr<UserMessage> Clone() const override { return std::make_unique<PlainMessage>(*this); }
};

// Every case starts and ends without the language library; some load it.
class Messages : public ::testing::Test {
protected:
    void SetUp() override { TextResourceLoader::m_apResourceLoader.reset(); }
    void TearDown() override { TextResourceLoader::m_apResourceLoader.reset(); }
    HWND owner = reinterpret_cast<HWND>(0x1234);
};

}  // namespace

TEST_F(Messages, FlagsFollowTheSeverityAndTheOwner) {
    EXPECT_EQ(PlainMessage().GetMessageBoxFlags(), 0x2010u);
    struct Case {
        int severity;
        unsigned flags, expected;
    } cases[] = {
        {2, MB_OKCANCEL | MB_ICONINFORMATION, MB_OKCANCEL | MB_ICONWARNING},
        {7, MB_OKCANCEL | MB_ICONINFORMATION, MB_OKCANCEL | MB_ICONERROR},
        {1, MB_YESNO | MB_ICONERROR, MB_YESNO | MB_ICONINFORMATION},
        {4, MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {3, MB_OK | MB_TASKMODAL, MB_OK | MB_ICONERROR},
    };
    for (const Case& c : cases) {
        PlainMessage message(owner, CXString(WTEXT("T")), CXString(WTEXT("M")), c.flags,
                             static_cast<MessageSeverityEnum>(c.severity));
        EXPECT_EQ(message.GetMessageBoxFlags(), c.expected) << c.severity;
    }
    PlainMessage message(owner);
    EXPECT_EQ(message.GetMessageBoxFlags() & MB_TASKMODAL, 0u);
    message.SetOwningWindow(nullptr);
    EXPECT_EQ(message.GetMessageBoxFlags() & MB_TASKMODAL, unsigned(MB_TASKMODAL));
    message.SetOwningWindow(owner);
    EXPECT_EQ(message.GetMessageBoxFlags() & MB_TASKMODAL, 0u);
    message.SetMessageSeverity(kSeverityWarning);
    EXPECT_EQ(message.GetMessageBoxFlags(), unsigned(MB_ICONWARNING));
}

TEST_F(Messages, AnAssociatedExceptionNamesItselfAfterTheMessage) {
    const ExceptionHTTP http(CXString(), CXString(WTEXT("XHttp.cpp")), 532, CXString(WTEXT("XHttp::Get")));
    const std::runtime_error other("other");
    PlainMessage message(CXString(WTEXT("Title")), CXString(WTEXT("Before")), MB_OK, kSeverityError);
    message.SetAssociatedException(http);
    EXPECT_EQ(text(message.GetMessageText()), WString(WTEXT("Before\r\n\r\n024:004:0532")));
    message.SetMessage(CXString(WTEXT("Download failed.")));
    EXPECT_EQ(text(message.GetMessageText()), WString(WTEXT("Download failed.\r\n\r\n024:004:0532")));
    message.SetAssociatedException(other);
    EXPECT_EQ(text(message.GetMessageText()), WString(WTEXT("Download failed.\r\n\r\n024:004:0532\r\n\r\n000:000:000")))
        << "associated twice, named twice";
    // Texts by number: empty before the language library, its texts after.
    PlainMessage early(579u, 580u, MB_OK, kSeverityError);
    EXPECT_TRUE(text(early.GetTitle()).empty());
    EXPECT_TRUE(text(early.GetMessageText()).empty());
    ASSERT_TRUE(TextResourceLoader::Initialize(true));
    PlainMessage late(owner, 311u, 579u, MB_OK, kSeverityError);
    EXPECT_EQ(text(late.GetTitle()), WString(WTEXT("Printer")));
    EXPECT_EQ(text(late.GetMessageText()), WString(WTEXT("The job ticket of this job could not be read.")));
}

TEST_F(Messages, AJobTicketFailureChoosesItsMessage) {
    ASSERT_TRUE(TextResourceLoader::Initialize(true));
    const ZpifParseException code24(CXString(), CXString(WTEXT("zpif.cpp")), 10, CXString(WTEXT("Zpif::Read")), 24);
    const ZpifParseException code25(CXString(), CXString(WTEXT("zpif.cpp")), 11, CXString(WTEXT("Zpif::Read")), 25);
    const ExceptionCreateFileForWriting cannotCreate(CXString(), CXString(WTEXT("f.cpp")), 12, CXString(WTEXT("F")));
    const ExceptionReadFile cannotRead(CXString(), CXString(WTEXT("f.cpp")), 13, CXString(WTEXT("F")));
    const std::logic_error standard("standard");
    struct Case {
        const std::exception* failure;
        const WCHAR* message;
    } cases[] = {
        {&code24, WTEXT("The job ticket of this job could not be read.")},
        {&code25, WTEXT("The job ticket file cannot be opened or holds no job ticket.")},
        {&cannotCreate, WTEXT("The job ticket file cannot be created.")},
        {&cannotRead, WTEXT("The job ticket could not be read from the file.")},
        {&standard, WTEXT("The job ticket of this job could not be read.")},
    };
    for (const Case& c : cases) {
        const JobTicketUserMessage message(owner, 590, CXString(WTEXT("order.zpif")), *c.failure);
        EXPECT_EQ(text(message.GetTitle()), WString(WTEXT("Job ticket order.zpif")));
        const WString shown = text(message.GetMessageText());
        const WString identifier = text(ZantoException::GetExceptionIdentifierForUserDisplay(*c.failure));
        EXPECT_EQ(shown, WString(c.message) + WTEXT("\r\n\r\n") + identifier);
    }
    EXPECT_EQ(text(ZantoException::GetExceptionIdentifierForUserDisplay(standard)), WString(WTEXT("000:000:000")));
    JobTicketUserMessage original(nullptr, 590, CXString(WTEXT("a.zpif")), 578u);
    const std::unique_ptr<UserMessage> copy = original.Clone();
    original.SetTitle(CXString(WTEXT("changed")));
    original.SetOwningWindow(owner);
    EXPECT_EQ(text(copy->GetTitle()), WString(WTEXT("Job ticket a.zpif")));
    EXPECT_EQ(text(copy->GetMessageText()), WString(WTEXT("The job ticket could not be written.")));
    EXPECT_EQ(copy->GetOwningWindow(), nullptr);
    EXPECT_EQ(copy->GetMessageBoxFlags(), 0x2010u);
}

TEST_F(Messages, TheBoxIsShownAsAskedAndDrawn) {
    PlainMessage message(CXString(WTEXT("Setup")), CXString(WTEXT("Replace the driver?")), MB_YESNO, kSeverityQuestion);
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(message.Display(), IDNO);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].owner, nullptr);
        EXPECT_EQ(calls[0].text, u"Replace the driver?");
        EXPECT_EQ(calls[0].caption, u"Setup");
        EXPECT_EQ(calls[0].type, UINT(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
    }
    {
        const plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(message.Display(CXString(WTEXT("Setup")), CXString(WTEXT("Done.")), MB_OK, kSeverityInformation), IDOK);
        EXPECT_EQ(plat::ui::messageBoxCalls().at(0).type, UINT(MB_OK | MB_ICONINFORMATION | MB_TASKMODAL));
    }
    // Without an answer the box runs as a user sees it: drawn, then answered with its button.
    const std::filesystem::path png = plat::hostPath(WTEXT("C:\\boxes\\question.png"));
    std::filesystem::create_directories(png.parent_path());
    int width = 0, height = 0;
    const plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        const plat::ui::WindowPicture picture = plat::ui::renderWindow(box);
        width = picture.width;
        height = picture.height;
        EXPECT_TRUE(plat::ui::renderWindowPng(box, png.string()));
        EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::findByText(box, u"Yes")));
    }});
    EXPECT_EQ(message.Display(CXString(WTEXT("Setup")), CXString(WTEXT("Replace the driver?")), MB_YESNO, kSeverityQuestion),
              IDYES);
    const std::string bytes = m714e::test::slurp(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto bigEndian = [&](size_t at) {
        return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
               int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
    };
    EXPECT_GT(width, 0);
    EXPECT_EQ(bigEndian(16), width);
    EXPECT_EQ(bigEndian(20), height);
    std::error_code ec;
    std::filesystem::remove_all(png.parent_path(), ec);
}
