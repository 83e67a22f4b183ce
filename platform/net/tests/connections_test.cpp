// The network connections: what a connection to a share of this machine answers, and a share
// that refuses access until the user agrees to connect.
#include <gtest/gtest.h>

#include <windows.h>
#include <winnetwk.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/share_connections.h"
#include "spool_test_util.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

std::u16string own() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(name, &size);
    return std::u16string(name, size);
}

DWORD connect(const std::u16string& remote, DWORD flags, const char16_t* local = nullptr) {
    std::u16string path = remote, device = local ? local : u"";
    NETRESOURCEW resource{};
    resource.dwType = RESOURCETYPE_ANY;
    resource.lpRemoteName = path.data();
    resource.lpLocalName = local ? device.data() : nullptr;
    return WNetAddConnection3W(nullptr, &resource, nullptr, nullptr, flags);
}

struct Refusing {
    explicit Refusing(const std::string& paths) {
        setenv("M714E_SHARE_REFUSES", paths.c_str(), 1);
        std::filesystem::remove(plat::net::shareConnectionsFile());
    }
    ~Refusing() {
        unsetenv("M714E_SHARE_REFUSES");
        std::filesystem::remove(plat::net::shareConnectionsFile());
    }
};

constexpr DWORD kAsk = CONNECT_INTERACTIVE | CONNECT_PROMPT | CONNECT_UPDATE_PROFILE;

// A printer of the spooler shared as "M714e".
class NetworkConnections : public spooltest::InstalledPrinter {
protected:
    void SetUp() override {
        spooltest::InstalledPrinter::SetUp();
        DWORD needed = 0;
        GetPrinterW(added, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(added, 2, info.data(), needed, &needed));
        auto* two = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        std::u16string name = u"M714e";
        two->pShareName = name.data();
        two->Attributes |= PRINTER_ATTRIBUTE_SHARED;
        ASSERT_TRUE(SetPrinterW(added, 2, info.data(), 0));
    }
};

}  // namespace

TEST_F(NetworkConnections, ARegisteredShareOfThisMachineIsTheOnlyOneReached) {
    const std::u16string share = u"\\\\" + own() + u"\\m714E";
    const struct {
        std::u16string remote;
        const char16_t* local;
        DWORD answer;
    } cases[] = {
        {share, nullptr, NO_ERROR},
        {u"\\\\" + own() + u"\\", nullptr, DWORD(ERROR_BAD_NET_NAME)},
        {u"\\\\OTHERPC\\M714e", nullptr, DWORD(ERROR_BAD_NET_NAME)},
        {u"\\\\" + own() + u"\\Office", nullptr, DWORD(ERROR_BAD_NET_NAME)},
        {u"Office", nullptr, DWORD(ERROR_BAD_NET_NAME)},
        {share, u"Z:", DWORD(ERROR_INVALID_PARAMETER)},
    };
    for (const auto& c : cases) EXPECT_EQ(connect(c.remote, kAsk, c.local), c.answer) << plat::toUtf8(c.remote);
    EXPECT_EQ(WNetAddConnection3W(nullptr, nullptr, nullptr, nullptr, 0), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(NetworkConnections, ARefusingShareAsksAndStaysConnectedOnceTheUserAgrees) {
    const std::u16string share = u"\\\\" + own() + u"\\M714e";
    const Refusing refusing("\\\\nobody\\x;" + plat::toUtf8(share));
    EXPECT_TRUE(plat::net::shareRefusesAccess(u"\\\\" + own() + u"\\m714E")) << "any case";
    EXPECT_EQ(connect(share, CONNECT_UPDATE_PROFILE), DWORD(ERROR_ACCESS_DENIED)) << "not allowed to ask";
    const plat::ui::ScriptedMessageBoxes answers({IDNO, IDYES});
    EXPECT_EQ(connect(share, kAsk), DWORD(ERROR_CANCELLED));
    EXPECT_TRUE(plat::net::shareRefusesAccess(share));
    EXPECT_EQ(connect(share, kAsk), DWORD(NO_ERROR));
    const auto asked = plat::ui::messageBoxCalls();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(plat::toUtf8(asked[0].caption), "Connect to Network Share");
    EXPECT_EQ(plat::toUtf8(asked[0].text), "Connect to " + plat::toUtf8(share) + " as the user of this session?");
    EXPECT_FALSE(plat::net::shareRefusesAccess(share));
    EXPECT_EQ(connect(share, kAsk), DWORD(NO_ERROR)) << "connected: nothing more is asked";
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
}
