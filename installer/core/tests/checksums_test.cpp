// Check values against their definitions and outside tools (Python's CRC and gzip's trailer),
// data protection for the current user, and the text scramble.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <wingdi.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Checksums.h"
#include "RegistryKey.h"
#include "ZantoException.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

TEST(Checksums, OnesComplementSum) {
    struct Case {
        std::string data;
        unsigned short sum;
    };
    const Case cases[] = {{"", 0xFFFF}, {std::string("\x01\x02\x03", 3), 0xFDF8}, {std::string("\xFF\xFF", 2), 0xFFFD}};
    for (Case c : cases) EXPECT_EQ(Checksum::GetChecksum(bytes(c.data), DWORD(c.data.size())), c.sum) << c.data.size();
}

// The inputs the CRC is checked on: empty, the check string, every byte value, a long run.
std::vector<std::string> crcInputs() {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(char(i));
    return {"", "123456789", "a", all, std::string(100000, '\xA5'), "The quick brown fox jumps over the lazy dog"};
}

// CRCs by Python's binascii and from gzip's trailers, each tool run once over all the inputs.
std::map<std::string, std::pair<DWORD, DWORD>> outsideCrcs() {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "crc";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> inputs = crcInputs();
    std::string files;
    for (size_t i = 0; i < inputs.size(); ++i) {
        m714e::test::put(folder / std::to_string(i), inputs[i]);
        files += " " + (folder / std::to_string(i)).string();
    }
    const m714e::test::Outcome python = m714e::test::runCommand(
        "/usr/bin/python3 -c 'import binascii,sys\nfor f in sys.argv[1:]: print(binascii.crc32(open(f,\"rb\").read()))'" +
        files);
    const m714e::test::Outcome gzip = m714e::test::runCommand(
        "for f in" + files + "; do gzip -c -n \"$f\" | tail -c 8 | head -c 4 | od -An -tu4; done");
    std::map<std::string, std::pair<DWORD, DWORD>> out;
    std::istringstream p(python.out), g(gzip.out);
    for (const std::string& input : inputs) {
        unsigned long a = 0, b = 0;
        p >> a;
        g >> b;
        out[input] = {DWORD(a), DWORD(b)};
    }
    return out;
}

TEST(Checksums, Crc32MatchesTheStandardAndOutsideTools) {
    std::string check = "123456789";
    EXPECT_EQ(Crc32::GetCrc(bytes(check), 9), 0xCBF43926u);
    const auto outside = outsideCrcs();
    for (std::string input : crcInputs()) {
        const DWORD ours = Crc32::GetCrc(bytes(input), DWORD(input.size()));
        EXPECT_EQ(ours, outside.at(input).first) << input.size();
        EXPECT_EQ(ours, outside.at(input).second) << input.size();
        EXPECT_EQ(ours, Crc32::GetCrc(bytes(input), DWORD(input.size()), 0xFFFFFFFFu));
    }
    // Continuing from a first part's CRC gives the CRC of both parts.
    std::string a = "12345", b = "6789";
    EXPECT_EQ(Crc32::GetCrc(bytes(b), 4, ~Crc32::GetCrc(bytes(a), 5)), 0xCBF43926u);
}

TEST(Checksums, Hash32AndItsFold) {
    std::string empty;
    EXPECT_EQ(Hash32::GetHash32(bytes(empty), 0), 0u);
    EXPECT_EQ(Hash32::GetHash32(nullptr, 5), 0u);
    EXPECT_EQ(Hash32::Hash16FromHash32(0x00010001), 2);
    EXPECT_EQ(Hash32::Hash16FromHash32(0xFFFF0001), 0);
    // crc XOR the ELF hash; "a": ELF hash 0x61.
    std::string a = "a";
    EXPECT_EQ(Hash32::GetHash32(bytes(a), 1), Crc32::GetCrc(bytes(a), 1) ^ 0x61u);
    const CXString wide(WTEXT("ab"));
    std::string units("a\0b\0", 4);
    EXPECT_EQ(Hash32::GetHash32(wide), Hash32::GetHash32(bytes(units), 4));
    EXPECT_EQ(Hash32::GetHash16(bytes(units), 4), Hash32::Hash16FromHash32(Hash32::GetHash32(bytes(units), 4)));
    std::vector<unsigned char> dm(sizeof(DEVMODEW) + 8, 0x11);
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    devmode->dmSize = sizeof(DEVMODEW);
    devmode->dmDriverExtra = 8;
    EXPECT_EQ(Hash32::GetHash32(devmode), Hash32::GetHash32(dm.data(), DWORD(dm.size())));
    EXPECT_EQ(Hash32::GetHash32(static_cast<DEVMODEW*>(nullptr)), 0u);
    // Never 0 for bytes: over many short inputs.
    for (int i = 0; i < 65536; ++i) {
        unsigned char two[2] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)};
        ASSERT_NE(Hash32::GetHash32(two, 2), 0u) << i;
    }
}

TEST(DataProtection, RoundTripsForTheSameUserAndEntropyOnly) {
    const DataEncrypter encrypter;
    const ByteBuffer sealed = DataEncrypter::EncryptString(WTEXT("community: private"));
    EXPECT_EQ(text(DataEncrypter::DecryptString(sealed)), WString(WTEXT("community: private")));
    EXPECT_EQ(DataEncrypter::DecryptBytes(DataEncrypter::EncryptBytes(ByteBuffer())), ByteBuffer());

    // One flipped byte anywhere, and random bytes, do not open.
    for (size_t i = 0; i < sealed.size(); i += 7) {
        ByteBuffer damaged = sealed;
        damaged[i] ^= 0x01;
        EXPECT_THROW((void)DataEncrypter::DecryptBytes(damaged), ExceptionDataEncrypterFailure) << i;
    }
    ByteBuffer random;
    for (int i = 0; i < 80; ++i) random.push_back(static_cast<unsigned char>(i * 37 + 11));
    try {
        (void)DataEncrypter::DecryptBytes(random);
        ADD_FAILURE() << "random bytes opened";
    } catch (const ExceptionDataEncrypterFailure& e) {
        EXPECT_EQ(text(e.GetExceptionTypeByNumericCode()), WString(WTEXT("054:000")));
    }

    // The user's key is owner-only in the user's profile.
    const std::filesystem::path profile = plat::hostPath(u"C:\\Users");
    EXPECT_TRUE(m714e::test::notOwnerOnly(profile).empty());
    bool keyFound = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(profile))
        keyFound |= e.path().filename() == "user.key";
    EXPECT_TRUE(keyFound);

    // Another user cannot open it.
    setenv("M714E_USER", "someone-else", 1);
    EXPECT_THROW((void)DataEncrypter::DecryptBytes(sealed), ExceptionDataEncrypterFailure);
    const ByteBuffer theirs = DataEncrypter::EncryptString(WTEXT("theirs"));
    EXPECT_EQ(text(DataEncrypter::DecryptString(theirs)), WString(WTEXT("theirs")));
}

TEST(DataProtection, OtherEntropyCannotOpenIt) {
    const DataEncrypter builtIn;
    const ByteBuffer sealed = DataEncrypter::EncryptString(WTEXT("secret"));
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    RegistryKey setup = RegistryKey::CreateRegistryKey(machine, WTEXT("SOFTWARE\\Zanto\\Setup"), KEY_ALL_ACCESS);
    setup.SetBytesValue(WTEXT("DataProtectionEntropy"), ByteBuffer(16, 0x42));
    const DataEncrypter site;  // the site's own entropy from now on
    EXPECT_THROW((void)DataEncrypter::DecryptBytes(sealed), ExceptionDataEncrypterFailure);
    const ByteBuffer resealed = DataEncrypter::EncryptString(WTEXT("secret"));
    EXPECT_EQ(text(DataEncrypter::DecryptString(resealed)), WString(WTEXT("secret")));
    (void)setup.DeleteValue(WTEXT("DataProtectionEntropy"));
    const DataEncrypter back;
    EXPECT_EQ(text(DataEncrypter::DecryptString(sealed)), WString(WTEXT("secret")));
}

TEST(DataObscuring, TheScrambleIsItsOwnInverseAndAvoidsZeroAndQuote) {
    const WCHAR sample[] = {'p', 'a', 's', 's', '"', 0x20AC, 'Z', 0x0F, 0xFFFF};
    const CXString input(sample, int(sizeof sample / sizeof sample[0]));
    const CXString once = DataObscurer::ObscureUnobscureCXString(input);
    EXPECT_EQ(once.GetLength(), input.GetLength());
    EXPECT_NE(text(once), text(input));
    for (int i = 0; i < once.GetLength(); ++i) {
        EXPECT_NE(once[i], WCHAR(0));
        if (input[i] != WCHAR('"')) {
            EXPECT_NE(once[i], WCHAR('"')) << i;
        }
    }
    EXPECT_EQ(text(DataObscurer::ObscureUnobscureCXString(once)), text(input));
    for (int c = 1; c < 256; ++c)
        for (int key : {0, 5, 15, 16}) {
            const char ch = char(c);
            const char out = DataObscurer::ObscureUnobscureChar(ch, key);
            EXPECT_EQ(DataObscurer::ObscureUnobscureChar(out, key), ch);
            EXPECT_NE(out, 0);
            if (ch != '"') {
                EXPECT_NE(out, '"');
            }
        }
    EXPECT_EQ(DataObscurer::ObscureUnobscureChar(0, 3), 0);
    EXPECT_EQ(DataObscurer::ObscureUnobscureWchar(WCHAR('"'), 3), WCHAR('"'));
    // Swapped halves of each byte, each 4-bit group mixed with the key's low 4 bits.
    EXPECT_EQ(DataObscurer::ObscureUnobscureChar(char(0x12), 0x13), char(0x21 ^ 0x33));
    EXPECT_EQ(DataObscurer::ObscureUnobscureWchar(WCHAR(0x1234), 2), WCHAR(0x2143 ^ 0x2222));
}

}  // namespace
