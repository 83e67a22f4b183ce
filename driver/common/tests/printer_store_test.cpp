// The printer's chunked values, its identity and the per-user settings: sizes at the chunk
// limits, damaged values refused, readers never seeing a mix of two writers' chunks, PRNID as
// outside MD5 computes it, and each user's and each printer's settings kept apart.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ddd_facts.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "test_child.h"
#include "test_files.h"
#include "win/plat.h"
#include "win/plat_clock.h"

using namespace printer_fixture;

namespace {

std::u16string chunk(const char16_t* name, int i) { return std::u16string(name) + plat::fromUtf8(std::to_string(i)); }

// The chunk names of the set the size value names now: "<name>i" for even generations (and
// the first form, a bare REG_DWORD size), "<name>#i" for odd ones.
std::u16string current(HANDLE printer, const char16_t* name, const char16_t* sizeName, int i) {
    BYTE commit[16] = {};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer, const_cast<LPWSTR>(sizeName), &type, commit, sizeof(commit), &needed);
    DWORD generation = 0;
    if (needed == 16) std::memcpy(&generation, commit + 8, 4);
    return chunk(generation & 1 ? (std::u16string(name) + u"#").c_str() : name, i);
}

bool hasValue(HANDLE printer, const std::u16string& name) {
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, nullptr, 0, &needed) == ERROR_MORE_DATA;
}

std::vector<BYTE> pattern(DWORD size, BYTE seed) {
    std::vector<BYTE> v(size);
    for (DWORD i = 0; i < size; ++i) v[i] = BYTE(seed + i * 13 + i / 251);
    return v;
}

std::vector<BYTE> readChunked(HANDLE printer, const char16_t* name, const char16_t* sizeName, int* ok) {
    void* data = nullptr;
    DWORD size = 0;
    *ok = PrinterData_ReadChunked(printer, &data, &size, name, sizeName);
    std::vector<BYTE> out(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + (data ? size : 0));
    Mem_Free(data);
    return out;
}

// What `openssl dgst -md5` says of these bytes.
std::string opensslMd5(const std::string& bytes) {
    std::filesystem::path file = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "md5-input.bin";
    m714e::test::put(file, bytes);
    std::string command = "openssl dgst -md5 -r '" + file.string() + "'";
    FILE* p = popen(command.c_str(), "r");
    char line[256] = {};
    if (p) {
        if (!fgets(line, sizeof(line), p)) line[0] = 0;
        pclose(p);
    }
    return std::string(line).substr(0, 32);
}

std::string hex(const BYTE* bytes, size_t n) {
    std::string s;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof(two), "%02x", bytes[i]);
        s += two;
    }
    return s;
}

}  // namespace

class ChunkedValues : public ModelPrinter {};

TEST_F(ChunkedValues, SizesAtTheChunkLimits) {
    struct Case {
        DWORD size;
        int ok;
        int chunks;
        DWORD last;  // bytes of the last chunk
    };
    const Case cases[] = {{1, 1, 1, 1}, {768, 1, 1, 768}, {769, 1, 2, 1}, {76032, 1, 99, 768}, {76033, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<BYTE> blob = pattern(c.size, BYTE(c.size));
        ASSERT_EQ(PrinterData_WriteChunked(printer, blob.data(), c.size, u"Blob", u"BlobSize"), c.ok);
        if (!c.ok) {
            // Refused before anything was written: the earlier blob is still whole.
            int read = 0;
            EXPECT_EQ(readChunked(printer, u"Blob", u"BlobSize", &read), pattern(76032, BYTE(76032)));
            EXPECT_EQ(read, 1);
            continue;
        }
        auto name = [&](int i) { return current(printer, u"Blob", u"BlobSize", i); };
        for (int i = 1; i <= c.chunks; i += c.chunks > 2 ? 49 : 1) EXPECT_TRUE(hasValue(printer, name(i)));
        EXPECT_FALSE(hasValue(printer, name(c.chunks + 1)));
        DWORD type = 0, needed = 0;
        std::vector<BYTE> last(768);
        ASSERT_EQ(GetPrinterDataW(printer, name(c.chunks).data(), &type, last.data(), 768, &needed),
                  DWORD(ERROR_SUCCESS));
        EXPECT_EQ(needed, c.last);
        EXPECT_EQ(type, DWORD(REG_BINARY));
        DWORD stored = 0;
        BYTE commit[16] = {};
        ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"BlobSize"), &type, commit, 16, &needed),
                  DWORD(ERROR_SUCCESS));
        std::memcpy(&stored, commit + 4, 4);
        EXPECT_EQ(stored, c.size);
        int read = 0;
        EXPECT_EQ(readChunked(printer, u"Blob", u"BlobSize", &read), blob);
        EXPECT_EQ(read, 1);
    }
    // A shorter blob leaves no chunks of the longer one behind.
    std::vector<BYTE> small = pattern(10, 1);
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_EQ(PrinterData_WriteChunked(printer, small.data(), 10, u"Blob", u"BlobSize"), 1);
        EXPECT_FALSE(hasValue(printer, current(printer, u"Blob", u"BlobSize", 2)));
        EXPECT_FALSE(hasValue(printer, current(printer, u"Blob", u"BlobSize", 99)));
    }
}

// Values stored in the first form (a REG_DWORD size, chunks "<name>1".."<name>N") still load,
// and the next write keeps them whole until its own chunks are all in place.
TEST_F(ChunkedValues, TheFirstFormStillLoads) {
    std::vector<BYTE> blob = pattern(1000, 5);
    ASSERT_EQ(SetPrinterDataW(printer, chunk(u"Blob", 1).data(), REG_BINARY, blob.data(), 768), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(printer, chunk(u"Blob", 2).data(), REG_BINARY, blob.data() + 768, 232),
              DWORD(ERROR_SUCCESS));
    DWORD size = 1000;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BlobSize"), REG_DWORD, reinterpret_cast<BYTE*>(&size), 4),
              DWORD(ERROR_SUCCESS));
    int ok = 0;
    EXPECT_EQ(readChunked(printer, u"Blob", u"BlobSize", &ok), blob);
    EXPECT_EQ(ok, 1);
    std::vector<BYTE> next = pattern(1000, 6);
    ASSERT_EQ(PrinterData_WriteChunked(printer, next.data(), 1000, u"Blob", u"BlobSize"), 1);
    EXPECT_EQ(readChunked(printer, u"Blob", u"BlobSize", &ok), next);
    std::vector<BYTE> first(768);
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, chunk(u"Blob", 1).data(), &type, first.data(), 768, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), blob.begin())) << "the old set was written over";
}

TEST_F(ChunkedValues, DamagedValuesAreRefused) {
    std::vector<BYTE> blob = pattern(2000, 3);
    ASSERT_EQ(PrinterData_WriteChunked(printer, blob.data(), 2000, u"Blob", u"BlobSize"), 1);
    struct Damage {
        const char* what;
        void (*apply)(HANDLE);
    };
    const Damage damages[] = {
        {"a chunk missing", [](HANDLE h) { DeletePrinterDataW(h, current(h, u"Blob", u"BlobSize", 2).data()); }},
        {"a chunk cut short",
         [](HANDLE h) {
             BYTE b[10] = {};
             SetPrinterDataW(h, current(h, u"Blob", u"BlobSize", 1).data(), REG_BINARY, b, 10);
         }},
        {"a chunk of another blob",
         [](HANDLE h) {
             std::vector<BYTE> other = pattern(768, 77);
             SetPrinterDataW(h, current(h, u"Blob", u"BlobSize", 2).data(), REG_BINARY, other.data(), 768);
         }},
        {"a size value of neither form",
         [](HANDLE h) {
             BYTE odd[8] = {1};
             SetPrinterDataW(h, const_cast<LPWSTR>(u"BlobSize"), REG_BINARY, odd, 8);
         }},
        {"a size past 99 chunks",
         [](HANDLE h) {
             DWORD huge = 76033;
             SetPrinterDataW(h, const_cast<LPWSTR>(u"BlobSize"), REG_DWORD, reinterpret_cast<BYTE*>(&huge), 4);
         }},
        {"no size", [](HANDLE h) { DeletePrinterDataW(h, const_cast<LPWSTR>(u"BlobSize")); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_EQ(PrinterData_WriteChunked(printer, blob.data(), 2000, u"Blob", u"BlobSize"), 1);
        d.apply(printer);
        int ok = 1;
        EXPECT_TRUE(readChunked(printer, u"Blob", u"BlobSize", &ok).empty());
        EXPECT_EQ(ok, 0);
    }
}

TEST_F(ChunkedValues, SizedValuesByKind) {
    DWORD size = 0;
    EXPECT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, nullptr, &size), 0);
    EXPECT_EQ(PrinterData_DeleteSized(printer, kSizedPrinterData), 1);  // nothing to delete
    std::vector<BYTE> block = pattern(kPrinterDataSize, 9);
    ASSERT_EQ(PrinterData_WriteSized(printer, block.data(), kPrinterDataSize, kSizedPrinterData), 1);
    EXPECT_TRUE(hasValue(printer, current(printer, u"PrinterData", u"PrinterDataSize", 7)));
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, nullptr, &size), 1);
    EXPECT_EQ(size, kPrinterDataSize);
    std::vector<BYTE> small(kPrinterDataSize - 1);
    size = DWORD(small.size());
    EXPECT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, small.data(), &size), 0);
    std::vector<BYTE> back(kPrinterDataSize + 10);
    size = DWORD(back.size());
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, back.data(), &size), 1);
    EXPECT_EQ(size, kPrinterDataSize);
    back.resize(size);
    EXPECT_EQ(back, block);
    // Written twice, so both sets of chunks exist; deleting leaves neither.
    ASSERT_EQ(PrinterData_WriteSized(printer, block.data(), kPrinterDataSize, kSizedPrinterData), 1);
    ASSERT_EQ(PrinterData_DeleteSized(printer, kSizedPrinterData), 1);
    EXPECT_FALSE(hasValue(printer, u"PrinterData1"));
    EXPECT_FALSE(hasValue(printer, u"PrinterData#1"));
    EXPECT_FALSE(hasValue(printer, u"PrinterDataSize"));
    // Kinds outside the table do nothing.
    EXPECT_EQ(PrinterData_WriteSized(printer, block.data(), 10, 5), 0);
    EXPECT_EQ(PrinterData_GetSized(printer, -1, nullptr, &size), 0);

    // The font substitution list: measured up to its empty string.
    const WCHAR list[] = u"Arial\0Helvetica\0\0";
    ASSERT_EQ(FontSub_Save(printer, list), 1);
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedFontSub, nullptr, &size), 1);
    EXPECT_EQ(size, sizeof(list) - 2);
    WCHAR* loaded = FontSub_Load(printer);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(loaded, list, sizeof(list) - 2), 0);
    Mem_Free(loaded);
    ASSERT_EQ(FontSub_Save(printer, u""), 1);
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedFontSub, nullptr, &size), 1);
    EXPECT_EQ(size, 2u);
    // The description's list is stored when none is.
    ASSERT_EQ(PrinterData_DeleteSized(printer, kSizedFontSub), 1);
    WCHAR* builtIn = Ddd_GetFontSubDefaults(description);
    ASSERT_NE(builtIn, nullptr);
    ASSERT_EQ(FontSub_EnsureDefault(printer, description), 1);
    WCHAR* ensured = FontSub_LoadOrDefault(printer);
    ASSERT_NE(ensured, nullptr);
    for (const WCHAR *a = builtIn, *b = ensured; *a || *b; a += std::char_traits<char16_t>::length(a) + 1,
                     b += std::char_traits<char16_t>::length(b) + 1)
        ASSERT_EQ(std::u16string(a), std::u16string(b));
    Mem_Free(builtIn);
    Mem_Free(ensured);
    // A stored list without its end is not handed out.
    const WCHAR unended[] = {u'A', u'B'};
    ASSERT_EQ(PrinterData_WriteSized(printer, unended, sizeof(unended), kSizedFontSub), 1);
    EXPECT_EQ(FontSub_Load(printer), nullptr);
}

// Run by the test below: rewrites the blob with its own bytes while the parent reads.
TEST(ChunkedChild, RewritesTheBlob) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by ReadersNeverSeeAMixOfTwoWriters";
    model_fixture::install();
    HANDLE printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    std::vector<BYTE> mine(20 * 768 + 5, 'B');
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(PrinterData_WriteChunked(printer, mine.data(), DWORD(mine.size()), u"Shared", u"SharedSize"), 1);
    ClosePrinter(printer);
}

TEST_F(ChunkedValues, ReadersNeverSeeAMixOfTwoWriters) {
    std::vector<BYTE> mine(30 * 768, 'A');
    ASSERT_EQ(PrinterData_WriteChunked(printer, mine.data(), DWORD(mine.size()), u"Shared", u"SharedSize"), 1);
    pid_t child = m714e::test::spawnChild("ChunkedChild.RewritesTheBlob");
    ASSERT_GT(child, 0);
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(PrinterData_WriteChunked(printer, mine.data(), DWORD(mine.size()), u"Shared", u"SharedSize"), 1);
        int ok = 0;
        std::vector<BYTE> seen = readChunked(printer, u"Shared", u"SharedSize", &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_FALSE(seen.empty());
        const BYTE first = seen[0];
        const size_t expected = first == 'A' ? mine.size() : 20 * 768 + 5;
        EXPECT_EQ(seen.size(), expected);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), first), std::ptrdiff_t(seen.size())) << "mixed chunks";
    }
    ASSERT_EQ(m714e::test::waitChild(child, 60000), 0);
}

namespace {

// A printer data block whose every 32-bit word is `stamp`: chunks of two blocks show as
// words that differ.
std::vector<BYTE> stampedBlock(DWORD stamp) {
    std::vector<BYTE> block(kPrinterDataSize);
    for (size_t at = 0; at < block.size(); at += 4) std::memcpy(block.data() + at, &stamp, 4);
    return block;
}

// The stamp of the stored block; 0 when it could not be read or is not one stamp throughout.
DWORD storedStamp(HANDLE printer, bool* mixed) {
    std::vector<BYTE> block(kPrinterDataSize);
    DWORD size = DWORD(block.size());
    *mixed = false;
    if (!PrinterData_GetSized(printer, kSizedPrinterData, block.data(), &size) || size != kPrinterDataSize) return 0;
    DWORD stamp = 0;
    std::memcpy(&stamp, block.data(), 4);
    *mixed = block != stampedBlock(stamp);
    return *mixed ? 0 : stamp;
}

}  // namespace

// Run by the test below: waits for its turn (a byte on the "go" pipe), then stores stamped
// blocks, each stamp its own (its process and a count), says on the "ready" pipe that its first
// block is stored, and writes on until it is killed.
TEST(ChunkedChild, WritesUntilKilled) {
    const char* go = std::getenv("M714E_CHUNK_GO_FD");
    const char* ready = std::getenv("M714E_CHUNK_READY_FD");
    if (!m714e::test::isChild() || !go || !ready) GTEST_SKIP() << "run by AWriterKilledAtRandomLeavesTheOldBlockOrTheNew";
    HANDLE printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    char turn = 0;
    ASSERT_EQ(::read(std::atoi(go), &turn, 1), 1);
    const pid_t self = getpid();
    for (DWORD count = 0;; ++count) {
        std::vector<BYTE> block = stampedBlock((DWORD(self) << 12) | (count % 0xFFF + 1));
        ASSERT_EQ(PrinterData_WriteSized(printer, block.data(), kPrinterDataSize, kSizedPrinterData), 1);
        if (count == 0) {
            ASSERT_EQ(::write(std::atoi(ready), &self, sizeof self), ssize_t(sizeof self));
        }
    }
}

// The block is always the same size, so only the chunks tell one write from another. 200
// times (or as often as 200 seconds allow) a writer is killed at a random moment of its writing; each time the block read
// afterwards is one whole block, the one before the killed write or the one it made, never
// chunks of both. The next writer starts up while the current one writes, and waits for its
// turn, so that one writer at a time runs.
TEST_F(ChunkedValues, AWriterKilledAtRandomLeavesTheOldBlockOrTheNew) {
    std::vector<BYTE> first = stampedBlock(1);
    ASSERT_EQ(PrinterData_WriteSized(printer, first.data(), kPrinterDataSize, kSizedPrinterData), 1);
    int go[2], ready[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ::fcntl(go[0], F_SETFD, 0);  // the writers inherit the ends they use
    ::fcntl(ready[1], F_SETFD, 0);
    const std::vector<std::string> env = {"M714E_CHUNK_GO_FD=" + std::to_string(go[0]),
                                          "M714E_CHUNK_READY_FD=" + std::to_string(ready[1])};
    std::mt19937 random(714);
    std::vector<pid_t> waiting;
    int kills = 0, tornReads = 0, unreadable = 0;
    waiting.push_back(m714e::test::spawnChild("ChunkedChild.WritesUntilKilled", env));
    // Bounded in time as well: on a machine too loaded to start 200 writers in it, the kills
    // made so far are checked (each writer's start-up, not the check, takes the time).
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    for (; kills < 200 && std::chrono::steady_clock::now() < budget; ++kills) {
        SCOPED_TRACE(kills);
        const pid_t next = m714e::test::spawnChild("ChunkedChild.WritesUntilKilled", env);
        ASSERT_GT(next, 0);
        waiting.push_back(next);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        pollfd started{ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&started, 1, 30000), 1) << "no writer got going";
        pid_t victim = 0;
        ASSERT_EQ(::read(ready[0], &victim, sizeof victim), ssize_t(sizeof victim));
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        ::kill(victim, SIGKILL);
        ASSERT_EQ(m714e::test::waitChild(victim, 30000), 128 + SIGKILL);
        waiting.erase(std::find(waiting.begin(), waiting.end(), victim));
        bool mixed = false;
        const DWORD stamp = storedStamp(printer, &mixed);
        tornReads += mixed;
        unreadable += stamp == 0 && !mixed;
    }
    for (pid_t child : waiting) {
        ::kill(child, SIGKILL);
        m714e::test::waitChild(child, 30000);
    }
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
    RecordProperty("kills", kills);
    EXPECT_GE(kills, 50) << "too few writers got going in time";
    EXPECT_EQ(tornReads, 0);
    EXPECT_EQ(unreadable, 0);
}

class PrinterIdentity : public ModelPrinter {};

TEST_F(PrinterIdentity, IsTheMd5OfTimeAndNameAsOpensslComputesIt) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    const INT64 seconds = 1704067200;  // the manual clock's start, 2024-01-01
    BYTE id[kPrnIdBytes] = {};
    ASSERT_EQ(PrnId_Create(printer, id), 1);
    std::string input;
    for (int i = 0; i < 8; ++i) input.push_back(char(UINT64(seconds) >> (8 * i)));
    for (const char16_t* p = kPrinter; *p; ++p) {
        input.push_back(char(*p & 0xFF));
        input.push_back(char(*p >> 8));
    }
    EXPECT_EQ(hex(id, kPrnIdBytes), opensslMd5(input));

    // A second printer made in the same second gets another identity.
    HANDLE other = addPrinter(u"M714e Lobby");
    ASSERT_NE(other, nullptr);
    BYTE otherId[kPrnIdBytes] = {};
    ASSERT_EQ(PrnId_Create(other, otherId), 1);
    EXPECT_NE(hex(id, kPrnIdBytes), hex(otherId, kPrnIdBytes));

    // Written once, never replaced.
    BYTE stored[kPrnIdBytes] = {};
    EXPECT_EQ(PrnId_Read(printer, stored), 0);
    ASSERT_EQ(PrnId_Write(printer, id), 1);
    ASSERT_EQ(PrnId_Write(printer, otherId), 1);
    ASSERT_EQ(PrnId_Read(printer, stored), 1);
    EXPECT_EQ(hex(stored, kPrnIdBytes), hex(id, kPrnIdBytes));

    WCHAR path[200];
    ASSERT_EQ(UserReg_KeyPath(u"Software\\Base", id, u"Stamps", path, 200), 1);
    std::string upper = hex(id, kPrnIdBytes);
    for (char& c : upper) c = char(std::toupper(c));
    EXPECT_EQ(std::u16string(path), u"Software\\Base\\" + plat::fromUtf8(upper) + u"\\Stamps");
    EXPECT_EQ(UserReg_KeyPath(u"Software\\Base\\", id, nullptr, path, 200), 1);
    EXPECT_EQ(std::u16string(path), u"Software\\Base\\" + plat::fromUtf8(upper));
    EXPECT_EQ(UserReg_KeyPath(u"Software\\Base", id, nullptr, path, 20), 0);
    DeletePrinter(other);
    ClosePrinter(other);
    plat::setClock(nullptr);
}

TEST_F(PrinterIdentity, UserKeyIsMadeOnlyByWriters) {
    void* data = nullptr;
    DWORD size = 0;
    // Reading makes nothing.
    EXPECT_EQ(UserReg_QueryValue(printer, description, &data, &size, nullptr, u"Value"), 1);
    BYTE id[kPrnIdBytes];
    EXPECT_EQ(PrnId_Read(printer, id), 0);
    EXPECT_EQ(UserReg_QueryValue(printer, description, nullptr, &size, nullptr, u"Value"), -1);
    // A handle that may not write printer data cannot make the identity, so no key either.
    HANDLE user = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    const DWORD v = 42;
    EXPECT_EQ(UserReg_SetValue(user, description, &v, 4, REG_DWORD, nullptr, u"Value"), 0);
    EXPECT_EQ(PrnId_Read(printer, id), 0);
    // A writer makes the identity and the key; a use handle then reads through it.
    ASSERT_EQ(UserReg_SetValue(printer, description, &v, 4, REG_DWORD, u"Sub", u"Value"), 1);
    EXPECT_EQ(PrnId_Read(printer, id), 1);
    DWORD back = 0;
    EXPECT_EQ(UserReg_GetValue(user, description, &back, u"Sub", u"Value"), 0);
    EXPECT_EQ(back, v);
    EXPECT_EQ(UserReg_GetValue(user, description, &back, nullptr, u"Value"), 1);
    EXPECT_EQ(UserReg_DeleteKey(printer, description, u"Sub"), 1);
    EXPECT_EQ(UserReg_GetValue(user, description, &back, u"Sub", u"Value"), 1);
    ClosePrinter(user);
    // A key's values and subkeys copy whole.
    HKEY source = nullptr, target = nullptr;
    ASSERT_EQ(UserReg_OpenKey(printer, description, u"Sub\\Deeper", &source), 1);
    const BYTE blob[3] = {1, 2, 3};
    ASSERT_EQ(RegSetValueExW(source, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    RegCloseKey(source);
    ASSERT_EQ(UserReg_OpenKey(printer, description, nullptr, &source), 1);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Copy", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(Reg_CopyTree(target, source), 1);
    RegCloseKey(source);
    RegCloseKey(target);
    BYTE copied[3] = {};
    DWORD copiedSize = 3;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Copy\\Sub\\Deeper", u"Blob", RRF_RT_REG_BINARY, nullptr,
                           copied, &copiedSize),
              ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(copied, blob, 3), 0);
    const int list[] = {1, 2, 4, 0, 3};
    EXPECT_EQ(List_FindFreeNumber(list, 5), 3);  // the list ends at its first 0
    const int full[] = {2, 1, 3};
    EXPECT_EQ(List_FindFreeNumber(full, 3), -1);
}

class UserSettings : public ModelPrinter {
protected:
    // A printer data block with the description's defaults.
    std::unique_ptr<PrinterDataBlock> defaultBlock() {
        auto dm = std::make_unique<DrvDevmode>();
        auto pd = std::make_unique<PrinterDataBlock>();
        EXPECT_EQ(Devmode_FillDefaults(description, dm.get(), pd.get(), u"DummyName"), 1);
        return pd;
    }
    static std::u16string textAt(const BYTE* record, size_t offset) {
        return std::u16string(reinterpret_cast<const char16_t*>(record + offset));
    }
    static void putText(BYTE* record, size_t offset, const char16_t* text) {
        std::memcpy(record + offset, text, (std::char_traits<char16_t>::length(text) + 1) * 2);
    }
};

TEST_F(UserSettings, DefaultsAndTheRoundTripThroughABlock) {
    BYTE record[kUserSettingBytes];
    UserSetting_Defaults(description, record);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(textAt(record, 432), u"Guest");  // 0x141E from string 5052
    EXPECT_EQ(textAt(record, 642), u"Guest");  // 0x1436
    DWORD one = 0;
    std::memcpy(&one, record + 628, 4);
    EXPECT_EQ(one, 1u);

    auto block = defaultBlock();
    putText(record, 74, u"Accounting");  // 0x1409, section 1
    putText(record, 432, u"Jane Roe");   // 0x141E, section 2
    WORD code = 77;
    std::memcpy(record + 640, &code, 2);  // 0x143A
    ASSERT_EQ(UserSetting_ApplyTable(block.get(), record, 0), 1);
    BYTE back[kUserSettingBytes];
    ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), back), 1);
    EXPECT_EQ(textAt(back, 74), u"Accounting");
    EXPECT_EQ(textAt(back, 432), u"Jane Roe");
    EXPECT_EQ(std::memcmp(back + 640, &code, 2), 0);
    WORD revision = 0;
    std::memcpy(&revision, back + 2, 2);
    EXPECT_EQ(revision, 4098);
    // Kind 1 writes section 2 only, kind 2 section 1 only.
    BYTE other[kUserSettingBytes];
    UserSetting_Defaults(description, other);
    putText(other, 74, u"Sales");
    putText(other, 432, u"John Doe");
    ASSERT_EQ(UserSetting_ApplyTable(block.get(), other, 1), 1);
    ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), back), 1);
    EXPECT_EQ(textAt(back, 74), u"Accounting");
    EXPECT_EQ(textAt(back, 432), u"John Doe");
    ASSERT_EQ(UserSetting_ApplyTable(block.get(), other, 2), 1);
    ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), back), 1);
    EXPECT_EQ(textAt(back, 74), u"Sales");
}

TEST_F(UserSettings, OlderFormatsLoadIntoTheirCurrentPlaces) {
    struct Case {
        const char* what;
        std::vector<BYTE> stored;
        std::u16string section1Text;  // 0x1409
        std::u16string section2Text;  // 0x141E
        std::u16string late;          // 0x1429 at 524, past the second format's end in part
        WORD code;                    // 0x143A
    };
    std::vector<BYTE> one(484, 0), two(kUserSettingFormat2Bytes, 0), three(kUserSettingBytes, 0), cut(170, 0),
        odd(kUserSettingBytes, 0);
    one[0] = 1;
    putText(one.data(), 72, u"Format One");    // 0x141E
    putText(one.data(), 164, u"Dept 1");       // 0x1409
    two[0] = 2;
    putText(two.data(), 74, u"Dept 2");
    putText(two.data(), 432, u"Format Two");
    for (int i = 0; i < 16; ++i) two[524 + 2 * i] = 'L';  // a text without its end
    three[0] = 3;
    putText(three.data(), 74, u"Dept 3");
    putText(three.data(), 432, u"Format Three");
    WORD seven = 9;
    std::memcpy(three.data() + 640, &seven, 2);
    cut[0] = 1;
    putText(cut.data(), 72, u"Cut");  // 0x1409 at 164 would run past the 170 bytes
    odd[0] = 9;
    const Case cases[] = {
        {"format 1", one, u"Dept 1", u"Format One", u"", 7},
        {"format 2", two, u"Dept 2", u"Format Two", u"LLLLLLLLLLLLLLLL", 7},
        {"format 3", three, u"Dept 3", u"Format Three", u"", 9},
        {"format 1 cut short", cut, u"", u"Cut", u"", 7},
        {"an unknown format", odd, u"", u"Guest", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(UserReg_SetValue(printer, description, c.stored.data(), DWORD(c.stored.size()), REG_BINARY, nullptr,
                                   u"UserSettingInfo"),
                  1);
        BYTE record[kUserSettingBytes];
        ASSERT_EQ(UserSetting_Load(printer, description, record, 0, 1), 1);
        EXPECT_EQ(record[0], 3);
        EXPECT_EQ(textAt(record, 74), c.section1Text);
        EXPECT_EQ(textAt(record, 432), c.section2Text);
        EXPECT_EQ(textAt(record, 524), c.late);
        WORD code = 0;
        std::memcpy(&code, record + 640, 2);
        EXPECT_EQ(code, c.code);  // older formats with the flag set get 7
        DWORD one32 = 0;
        std::memcpy(&one32, record + 632, 4);
        EXPECT_EQ(one32, c.stored[0] == 3 ? 0u : 1u);  // defaults where the old format had nothing
    }
}

TEST_F(UserSettings, SavingMergesAndThePrinterWideCopyKeepsNoUsersSection) {
    BYTE stored[kUserSettingBytes];
    UserSetting_Defaults(description, stored);
    putText(stored, 74, u"Kept Dept");
    putText(stored, 432, u"Kept Name");
    ASSERT_EQ(UserSetting_Save(printer, description, stored, 0), 1);
    EXPECT_EQ(UserSetting_Exists(printer, description), 1);
    BYTE update[kUserSettingBytes];
    UserSetting_Defaults(description, update);
    putText(update, 74, u"New Dept");
    putText(update, 432, u"New Name");
    ASSERT_EQ(UserSetting_Save(printer, description, update, 1), 1);  // keeps the stored section 1
    BYTE back[kUserSettingBytes];
    ASSERT_EQ(UserSetting_Load(printer, description, back, 0, 0), 1);
    EXPECT_EQ(textAt(back, 74), u"Kept Dept");
    EXPECT_EQ(textAt(back, 432), u"New Name");
    ASSERT_EQ(UserSetting_Save(printer, description, update, 2), 1);  // keeps the stored section 2
    ASSERT_EQ(UserSetting_Load(printer, description, back, 0, 0), 1);
    EXPECT_EQ(textAt(back, 74), u"New Dept");
    EXPECT_EQ(textAt(back, 432), u"New Name");

    // The printer-wide copy lends its section 1 to users without their own record.
    ASSERT_EQ(UserSetting_Save(printer, description, update, 3), 1);
    ASSERT_EQ(UserSetting_Delete(printer, description), 1);
    EXPECT_EQ(UserSetting_Exists(printer, description), 0);
    ASSERT_EQ(UserSetting_Load(printer, description, back, 0, 0), 1);
    EXPECT_EQ(textAt(back, 74), u"New Dept");
    EXPECT_EQ(textAt(back, 432), u"Guest");
}

TEST_F(UserSettings, StoredPrinterDataCarriesOnlyDefaultUserFields) {
    auto block = defaultBlock();
    BYTE mine[kUserSettingBytes];
    UserSetting_Defaults(description, mine);
    putText(mine, 74, u"Private Dept");
    ASSERT_EQ(UserSetting_ApplyTable(block.get(), mine, 0), 1);
    ASSERT_EQ(Printer_UpdateSettings(printer, block.get(), description, 1), 1);
    BYTE fields[kUserSettingBytes];
    ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), fields), 1);
    EXPECT_EQ(textAt(fields, 74), u"Private Dept");
    auto stored = std::make_unique<PrinterDataBlock>();
    DWORD size = kPrinterDataSize;
    ASSERT_EQ(PrinterData_GetSized(printer, kSizedPrinterData, stored.get(), &size), 1);
    ASSERT_EQ(UserSetting_FromPrinterData(description, stored.get(), fields), 1);
    EXPECT_EQ(textAt(fields, 74), u"");
    EXPECT_EQ(textAt(fields, 432), u"Guest");
    DWORD type = 0, needed = 0;
    WCHAR module[64] = {};
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                              reinterpret_cast<BYTE*>(module), sizeof(module), &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_GT(needed, 2u);
    EXPECT_EQ(Printer_UpdateSettings(printer, block.get(), description, 0), 0);
    // A handle that may not store the block is told so, and keeps the user's fields.
    HANDLE user = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_EQ(Printer_UpdateSettings(user, block.get(), description, 1), 0);
    ASSERT_EQ(UserSetting_FromPrinterData(description, block.get(), fields), 1);
    EXPECT_EQ(textAt(fields, 74), u"Private Dept");
    ClosePrinter(user);
}

// Run by the test below as another user of the same machine.
TEST(UserChild, KeepsItsOwnSettings) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by EachUserAndEachPrinterHasItsOwn";
    model_fixture::install();
    HANDLE printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    Module_Attach(GetModuleHandleW(nullptr));
    DddHandle* description = Ddd_Open(printer);
    ASSERT_NE(description, nullptr);
    BYTE record[kUserSettingBytes];
    ASSERT_EQ(UserSetting_Load(printer, description, record, 0, 0), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(record + 432)), u"Guest");  // not the other user's
    std::memcpy(record + 432, u"Bob", 8);
    ASSERT_EQ(UserSetting_Save(printer, description, record, 0), 1);
    Ddd_Close(description);
    Module_Detach();
    ClosePrinter(printer);
}

TEST_F(UserSettings, EachUserAndEachPrinterHasItsOwn) {
    BYTE record[kUserSettingBytes];
    UserSetting_Defaults(description, record);
    putText(record, 432, u"Alice");
    ASSERT_EQ(UserSetting_Save(printer, description, record, 0), 1);
    pid_t child = m714e::test::spawnChild("UserChild.KeepsItsOwnSettings", {"M714E_USER=bob"});
    ASSERT_GT(child, 0);
    ASSERT_EQ(m714e::test::waitChild(child), 0);
    BYTE back[kUserSettingBytes];
    ASSERT_EQ(UserSetting_Load(printer, description, back, 0, 0), 1);
    EXPECT_EQ(textAt(back, 432), u"Alice");

    HANDLE other = addPrinter(u"M714e Lobby");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(UserSetting_Load(other, description, back, 0, 0), 1);
    EXPECT_EQ(textAt(back, 432), u"Guest");
    DeletePrinter(other);
    ClosePrinter(other);
}
