// libFuzzer entry of the simulated device's tag-message face: any datagram the PC may send to
// UDP 1202, answered by a face over a folder of its own that keeps what each input leaves. The
// authorisations file stays at one line a user, at most the face's number of users, each line
// of the file's three fields and free of control characters; a password is never kept as given
// (scripts/fuzz-device-tags.sh). The folder names few hash rounds: the default's tenth of a
// second an authorisation would leave the fuzzer a few inputs a second.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz_folder.h"
#include "tag_face.h"

namespace {

m714e::device::TagFace& face() {
    static m714e::device::TagFace* f = [] {
        const auto& folder = m714e::test::fuzzFolder("tag_face_fuzz");
        std::ofstream(folder / "authorisation-hash") << "pbkdf2-iterations 1\n";
        auto* made = new m714e::device::TagFace;
        made->useFolder(folder, "192.168.1.40", "M714e", "00:11:22:00:44:55");
        return made;
    }();
    return *f;
}

void checkFile(const std::string& password) {
    std::ifstream in(m714e::test::fuzzFolder("tag_face_fuzz") / "authorisations");
    std::set<std::string> users;
    size_t n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7F) __builtin_trap();
        const size_t user = line.find(" user="), pass = line.find(" pass-pbkdf2-sha256=");
        if (line.rfind("ipaddr=", 0) != 0 || user == std::string::npos || pass == std::string::npos || pass < user)
            __builtin_trap();
        if (!users.insert(line.substr(user + 6, pass - user - 6)).second) __builtin_trap();
        if (password.size() >= 8 && line.find(password) != std::string::npos) __builtin_trap();
    }
    if (n > m714e::device::kMaxAuthorisedUsers) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1472) return 0;
    const std::string datagram(reinterpret_cast<const char*>(data), size);
    (void)face().answer(datagram);
    std::string password;
    for (const auto& [tag, value] : m714e::device::tagElements(datagram))
        if (tag == "pass" && password.empty()) password = value;
    checkFile(password);
    return 0;
}
