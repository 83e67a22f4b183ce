// The tag-message face's authorisations: a message with a control character in any field is
// refused and keeps nothing; a user's newer authorisation replaces the older, the file keeps at
// most its number of users, and a password is kept salted and slowly hashed, never itself; on
// the device program, 10,000 datagrams leave one line a user.
#include <gtest/gtest.h>

#include <poll.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/simulated_agents.h"
#include "sim_device.h"
#include "tag_face.h"

namespace {

using m714e::device::TagFace;

const std::string kHeader("zanto\x01\x01", 7);
constexpr char kAnswerHead[] = "<type>1</type><ipaddr>192.168.1.40</ipaddr><model>M714e</model>"
                               "<macaddr>00:11:22:00:44:55</macaddr><status>";

std::string message(const std::map<std::string, std::string>& tags) {
    std::string m = kHeader;
    for (const auto& [tag, value] : tags) m += "<" + tag + ">" + value + "</" + tag + ">";
    return m;
}
std::string authorisation(const std::string& user, const std::string& ipaddr = "0x0a000005",
                          const std::string& pass = "s3cret") {
    return message({{"type", "1"}, {"ipaddr", ipaddr}, {"user", user}, {"pass", pass}});
}

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The rounds the tests name in the face's folder: the default costs a tenth of a second a try.
void fewRounds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "authorisation-hash") << "pbkdf2-iterations 1000\n";
}

struct Face : ::testing::Test {
    void SetUp() override {
        fewRounds(folder);
        face.useFolder(folder, "192.168.1.40", "M714e", "00:11:22:00:44:55");
    }
    std::filesystem::path folder = plat::hostRoot() / "device";
    std::filesystem::path file = folder / "authorisations";
    TagFace face;
};

TEST_F(Face, AControlCharacterInAnyFieldIsRefusedAndKeepsNothing) {
    const struct {
        const char* what;
        std::string datagram;
    } cases[] = {
        {"a line feed in the user", authorisation("ann\nipaddr=1 user=root pass-pbkdf2-sha256=-")},
        {"a carriage return in the address", authorisation("ann", "0x0a\r000005")},
        {"a tab in the password", authorisation("ann", "0x0a000005", "s3\tcret")},
        {"a delete in the type", message({{"type", "1\x7f"}, {"user", "ann"}})},
        {"a control character in a tag", message({{"type", "1"}, {"user", "ann"}, {"x\x01", "y"}})},
        {"an empty user", authorisation("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = face.answer(c.datagram);
        EXPECT_NE(answer.find("<status>1</status>"), std::string::npos) << answer;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_EQ(face.answer(authorisation("ann")), kHeader + kAnswerHead + "0</status>");
    EXPECT_EQ(lines(file).size(), 1u);
    EXPECT_EQ(face.answer("zanto"), "") << "no tag message, no answer";
}

TEST_F(Face, OneLineAUserAtMostItsNumberOfUsers) {
    ASSERT_NE(face.answer(authorisation("ann", "0x0a000005", "first")), "");
    ASSERT_NE(face.answer(authorisation("bob smith=2", "0x0a000006")), "");
    ASSERT_NE(face.answer(authorisation("ann", "0xc0a80114", "second")), "");
    const std::vector<std::string> kept = lines(file);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].rfind("ipaddr=0x0a000006 user=bob%20smith%3D2 pass-pbkdf2-sha256=1000:", 0), 0u) << kept[0];
    const std::string ann = "ipaddr=0xc0a80114 user=ann pass-pbkdf2-sha256=";
    ASSERT_EQ(kept[1].rfind(ann, 0), 0u) << kept[1];
    const std::string record = kept[1].substr(ann.size());
    EXPECT_TRUE(m714e::device::passwordMatches(record, "second"));
    EXPECT_FALSE(m714e::device::passwordMatches(record, "first"));
    EXPECT_EQ(record.find("second"), std::string::npos);
    EXPECT_NE(m714e::device::passwordRecord("same", 1000), m714e::device::passwordRecord("same", 1000)) << "salted";
    // The same authorisation again changes nothing; another password is kept anew.
    ASSERT_NE(face.answer(authorisation("ann", "0xc0a80114", "second")), "");
    EXPECT_EQ(lines(file), kept);
    ASSERT_NE(face.answer(authorisation("ann", "0xc0a80114", "third")), "");
    EXPECT_TRUE(m714e::device::passwordMatches(lines(file).back().substr(ann.size()), "third"));

    for (size_t i = 0; i < m714e::device::kMaxAuthorisedUsers + 5; ++i)
        ASSERT_NE(face.answer(authorisation("user" + std::to_string(i))), "");
    const std::vector<std::string> full = lines(file);
    ASSERT_EQ(full.size(), m714e::device::kMaxAuthorisedUsers);
    EXPECT_EQ(full.front().find(" user=user5 "), 17u) << "the oldest went first";
    EXPECT_EQ(full.back().find(" user=user68 "), 17u);
}

// 10,000 datagrams to the device program's face from a PC's socket, 20 users authorising again
// and again, each from an address of its own that moves every 100 rounds, a fifth of them
// forging a line through a line feed in the user: every one answered, the forged ones refused,
// and the file one line for each user, with the address it was told last.
TEST(TagFaceProgram, TenThousandDatagramsLeaveOneLineAUser) {
    const auto folder = plat::hostRoot() / "device";
    fewRounds(folder);
    m714e::test::SimDevice device;
    device.start({"--folder", folder.string(), "--address", "192.168.1.40", "--model", "M714e", "--mac",
                  "00:11:22:00:44:55"});
    const auto faces = plat::net::simulatedDestinationsFor("192.168.1.40", 1202);
    ASSERT_EQ(faces.size(), 1u);
    const int pc = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(faces[0].port);
    int refused = 0;
    for (int i = 0; i < 10000; ++i) {
        const bool forged = i / 20 % 5 == 4;
        const std::string user = "user" + std::to_string(i % 20) + (forged ? "\nipaddr=0 user=forged pass-x=-" : "");
        const std::string datagram = authorisation(user, "0x" + std::to_string(10000000 + i / 2000 * 100 + i % 20));
        ASSERT_EQ(::sendto(pc, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(datagram.size()));
        pollfd p{pc, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "datagram " << i << " was not answered";
        char answer[1500];
        const ssize_t n = ::recv(pc, answer, sizeof answer, 0);
        ASSERT_GT(n, 0);
        refused += std::string(answer, size_t(n)).find("<status>1</status>") != std::string::npos;
    }
    ::close(pc);
    EXPECT_EQ(refused, 2000);
    const std::vector<std::string> kept = lines(folder / "authorisations");
    ASSERT_EQ(kept.size(), 20u);
    std::map<std::string, std::string> addressOf;
    for (const std::string& line : kept) {
        const size_t user = line.find(" user="), pass = line.find(" pass-pbkdf2-sha256=");
        ASSERT_NE(pass, std::string::npos) << line;
        addressOf[line.substr(user + 6, pass - user - 6)] = line.substr(7, user - 7);
    }
    ASSERT_EQ(addressOf.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(addressOf["user" + std::to_string(k)], "0x" + std::to_string(10000000 + 400 + k)) << k;
}

}  // namespace
