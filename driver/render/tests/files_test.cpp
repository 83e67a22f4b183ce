// File helpers, temporary names and files, their registry and the folder maker.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <winuser.h>

#include <array>
#include <filesystem>
#include <string>

#include "drvmem.h"
#include "plat_ui.h"
#include "prompt_fixture.h"
#include "rd_files.h"
#include "spool_test_util.h"
#include "tempfile.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

std::u16string tempFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return folder;
}

bool keyExists(const std::u16string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

std::u16string registration(std::u16string path) {
    for (auto& c : path)
        if (c == u'\\') c = u'/';
    return std::u16string(TempRegistry_GetRoot()) + u"TempFile\\" + path;
}

// A record whose writes fail as on a full disk.
void openOnFullDisk(TempFile* file) {
    TempFile_Init(file, 0, nullptr);
    file->handle = CreateFileW(u"Z:\\dev\\full", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file->handle, INVALID_HANDLE_VALUE);
    Text_CopyBounded(file->name, u"c:\\spool\\x.tmp", MAX_PATH);
    file->writable = 1;
}

}  // namespace

TEST(FileHelpers, HandleCallsRefuseWhatTheyCannotDo) {
    DWORD n = 7;
    EXPECT_EQ(File_Read(INVALID_HANDLE_VALUE, nullptr, 0, &n), 0);
    EXPECT_EQ(File_Open(nullptr, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(File_Close(INVALID_HANDLE_VALUE), 0);
    EXPECT_EQ(File_Seek(INVALID_HANDLE_VALUE, 0), -1);

    HANDLE f = File_Open(u"C:\\data.bin", kFileCreate);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    n = 7;
    EXPECT_EQ(File_Read(f, nullptr, 0, &n), 1);  // nothing asked, nothing read
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(File_Write(f, nullptr, 4, &n), 0);
    EXPECT_EQ(File_Write(f, "abcdef", 6, &n), 1);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(File_SeekEnd(f, -2), 4);
    char got[8] = {};
    EXPECT_EQ(File_Read(f, got, 8, &n), 1);
    EXPECT_EQ(std::string(got, n), "ef");
    EXPECT_EQ(File_Close(f), 1);

    // Read-only opens refuse writes.
    f = File_Open(u"C:\\data.bin", kFileReadOnly);
    EXPECT_EQ(File_Write(f, "x", 1, &n), 0);
    (void)File_Close(f);  // cleanup
}

TEST(FileHelpers, TemporaryNamesFallBackButPrivateNamesStayInTheTemporaryFolder) {
    WCHAR name[MAX_PATH];
    ASSERT_EQ(Temp_MakeName(name, nullptr), 1);
    std::u16string made = name;
    EXPECT_EQ(made.rfind(tempFolder() + u"TZP", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(plat::hostPath(made).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Temp_MakeName(nullptr, nullptr), 0);

    // Without a usable temporary folder the general names go to the Windows folder ...
    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\no\\such\\folder"));
    ASSERT_EQ(Temp_MakeName(name, u"ABCD"), 1);
    WCHAR windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(std::u16string(name).rfind(std::u16string(windows) + u"\\ABC", 0), 0u);
    // ... but job data never leaves it.
    EXPECT_EQ(Temp_MakePrivateName(name, nullptr), 0);
}

TEST(FileHelpers, BoundedTextCopiesAlwaysEndTheText) {
    WCHAR out[5];
    std::fill(std::begin(out), std::end(out), u'#');
    Text_CopyBounded(out, u"abcdefg", 5);
    EXPECT_EQ(std::u16string(out), u"abcd");
    Text_CopyBounded(out, u"ab", 5);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], 0);
    WCHAR wide[4];
    EXPECT_EQ(std::u16string(Text_AnsiToWideFixed(wide, "hello", 4)), u"hel");
    int bytes = 0;
    EXPECT_EQ(Text_AnsiToWideBytes(wide, 8, &bytes, "ab", 2), 4);
    EXPECT_EQ(bytes, 4);
}

TEST(TempFiles, ReadAndSeekStayInsideTheWrittenData) {
    TempFile f;
    TempFile_Init(&f, 0, nullptr);
    EXPECT_EQ(TempFile_Write(&f, "x", 1), -1);  // not created yet
    ASSERT_EQ(TempFile_Create(&f), 0);
    EXPECT_EQ(TempFile_Write(&f, "0123456789abcdef", 16), 16);
    EXPECT_EQ(TempFile_Size(&f), 16);
    char buf[16];
    EXPECT_EQ(TempFile_Seek(&f, 11), 11);
    EXPECT_EQ(TempFile_Read(&f, buf, 10), -1);  // 5 bytes before the end
    EXPECT_EQ(TempFile_Read(&f, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "bcdef");
    EXPECT_EQ(TempFile_Seek(&f, 16), 16);
    EXPECT_EQ(TempFile_Seek(&f, 17), -1);
    EXPECT_EQ(TempFile_Seek(&f, 4), 4);
    EXPECT_EQ(TempFile_Write(&f, "XY", 2), 2);  // overwrites inside: the size stays
    EXPECT_EQ(TempFile_Size(&f), 16);
    EXPECT_EQ(TempFile_SeekEnd(&f), 16);

    std::u16string name = f.name;
    EXPECT_TRUE(keyExists(registration(name)));
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(name)), "0123XY6789abcdef");
    EXPECT_EQ(TempFile_Delete(&f), 0);
    EXPECT_FALSE(fs::exists(plat::hostPath(name)));
    EXPECT_FALSE(keyExists(registration(name)));
    EXPECT_EQ(f.handle, INVALID_HANDLE_VALUE);
}

// A file in memory reads, seeks and overwrites as a file does; a write past its limit moves
// it into a registered file of the temporary folder with its bytes and its place.
TEST(TempFiles, AFileInMemoryMovesToTheDiskPastItsLimit) {
    TempFile f;
    TempFile_Init(&f, 0, nullptr);
    ASSERT_EQ(TempFile_CreateInMemory(&f, 100000), 0);
    EXPECT_EQ(TempFile_State(&f), 1);
    EXPECT_EQ(f.name[0], 0);
    EXPECT_EQ(f.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(TempFile_Write(&f, "0123456789abcdef", 16), 16);
    char buf[16];
    EXPECT_EQ(TempFile_Seek(&f, 11), 11);
    EXPECT_EQ(TempFile_Read(&f, buf, 10), -1);
    EXPECT_EQ(TempFile_Read(&f, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "bcdef");
    EXPECT_EQ(TempFile_Seek(&f, 17), -1);
    EXPECT_EQ(TempFile_Seek(&f, 4), 4);
    EXPECT_EQ(TempFile_Write(&f, "XY", 2), 2);
    EXPECT_EQ(TempFile_Size(&f), 16);
    // Growing past the first piece of memory keeps what was written.
    const std::string middle(90000, 'm');
    EXPECT_EQ(TempFile_SeekEnd(&f), 16);
    EXPECT_EQ(TempFile_Write(&f, middle.data(), DWORD(middle.size())), int(middle.size()));
    EXPECT_EQ(f.name[0], 0);
    // Past the limit: into the file, then on at the place it had.
    const std::string tail(20000, 't');
    EXPECT_EQ(TempFile_Write(&f, tail.data(), DWORD(tail.size())), int(tail.size()));
    ASSERT_NE(f.name[0], 0);
    EXPECT_EQ(f.memory, nullptr);
    EXPECT_EQ(TempFile_Size(&f), LONG(16 + middle.size() + tail.size()));
    EXPECT_EQ(TempFile_Seek(&f, 4), 4);
    EXPECT_EQ(TempFile_Write(&f, "Z", 1), 1);
    const std::u16string name = f.name;
    EXPECT_TRUE(keyExists(registration(name)));
    EXPECT_TRUE(m714e::test::slurp(plat::hostPath(name)) == "0123ZY6789abcdef" + middle + tail);
    EXPECT_EQ(TempFile_Delete(&f), 0);
    EXPECT_FALSE(fs::exists(plat::hostPath(name)));
    EXPECT_FALSE(keyExists(registration(name)));

    // Deleted while still in memory: nothing was on the disk to go.
    ASSERT_EQ(TempFile_CreateInMemory(&f, 100), 0);
    EXPECT_EQ(TempFile_Write(&f, "abc", 3), 3);
    EXPECT_EQ(TempFile_Delete(&f), 0);
    EXPECT_EQ(f.memory, nullptr);
    EXPECT_EQ(TempFile_State(&f), -1);
}

TEST(TempFiles, RegistrationKeyAndTimeStamp) {
    // The root is the process's: this case starts from the default and leaves it so.
    ASSERT_EQ(TempRegistry_SetRoot(kTempRegistryDefaultRoot), 0);
    ASSERT_EQ(TempRegistry_Add(u"C:\\TEMP\\x.tmp"), 0);
    std::u16string key = std::u16string(kTempRegistryDefaultRoot) + u"TempFile\\C:/TEMP/x.tmp";
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    WCHAR value[64] = {};
    DWORD size = sizeof(value), type = 0;
    ASSERT_EQ(RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::u16string stamp = value;
    ASSERT_EQ(stamp.size(), 21u);  // [yyyy,mm/dd,hh:mm:ss]
    EXPECT_EQ(stamp[0], u'[');
    EXPECT_EQ(stamp[5], u',');
    EXPECT_EQ(stamp[8], u'/');
    EXPECT_EQ(stamp[14], u':');
    EXPECT_EQ(TempRegistry_Remove(u"C:\\TEMP\\x.tmp"), 0);
    EXPECT_EQ(TempRegistry_Remove(u"C:\\TEMP\\x.tmp"), -1);

    EXPECT_EQ(TempRegistry_SetRoot(nullptr), -1);
    EXPECT_EQ(TempRegistry_SetRoot(std::u16string(130, u'a').c_str()), -1);
    EXPECT_EQ(std::u16string(TempRegistry_GetRoot()), kTempRegistryDefaultRoot);
    EXPECT_EQ(TempRegistry_SetRoot(u"Software\\Other"), 0);
    EXPECT_EQ(std::u16string(TempRegistry_GetRoot()), u"Software\\Other\\");
    EXPECT_EQ(TempRegistry_SetRoot(kTempRegistryDefaultRoot), 0);
    // A path too long for the key buffer is refused rather than cut.
    EXPECT_EQ(TempRegistry_Add((u"C:\\" + std::u16string(250, u'p')).c_str()), -1);
}

TEST(TempFiles, SweepDeletesOnlyItsOwnLeftOvers) {
    // A crashed job's file, a registration whose file is gone, one naming a file outside the
    // temporary folder, and a file another job still holds open.
    TempFile left, held;
    TempFile_Init(&left, 0, nullptr);
    TempFile_Init(&held, 0, nullptr);
    ASSERT_EQ(TempFile_Create(&left), 0);
    ASSERT_EQ(TempFile_Create(&held), 0);
    std::u16string leftName = left.name, heldName = held.name;
    CloseHandle(left.handle);  // the job died without deleting it
    m714e::test::put(plat::hostPath(u"C:\\Users\\keep.doc"), "precious");
    ASSERT_EQ(TempRegistry_Add(u"C:\\Users\\keep.doc"), 0);
    ASSERT_EQ(TempRegistry_Add((tempFolder() + u"gone.tmp").c_str()), 0);
    ASSERT_EQ(TempRegistry_Add((tempFolder() + u"..\\..\\Users\\keep.doc").c_str()), 0);

    EXPECT_EQ(TempRegistry_Sweep(), 0);
    EXPECT_FALSE(fs::exists(plat::hostPath(leftName)));
    EXPECT_TRUE(fs::exists(plat::hostPath(heldName)));
    EXPECT_EQ(m714e::test::slurp(plat::hostPath(u"C:\\Users\\keep.doc")), "precious");
    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(TempRegistry_GetRoot()) + u"TempFile").c_str(), 0,
                            KEY_READ, &list),
              ERROR_SUCCESS);
    WCHAR sub[MAX_PATH + 1];
    EXPECT_EQ(RegEnumKeyW(list, 0, sub, MAX_PATH + 1), ERROR_NO_MORE_ITEMS);
    RegCloseKey(list);
    EXPECT_EQ(TempFile_Delete(&held), 0);
}

TEST(TempFiles, SweepWithoutRegistrationsReportsTheMissingKey) { EXPECT_EQ(TempRegistry_Sweep(), -1); }

struct RetryCase {
    const char* name;
    std::vector<int> answers;
    int fallback;
    size_t questions;
};

class TempFileRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(TempFileRetry, AFailedWriteIsNeverReportedAsDone) {
    const RetryCase& c = GetParam();
    TempFile f;
    openOnFullDisk(&f);
    rendertest::MessageBoxPrompts prompts;
    plat::ui::ScriptedMessageBoxes boxes(c.answers, c.fallback);
    EXPECT_EQ(TempFile_Write(&f, "data", 4), -1);
    EXPECT_EQ(TempFile_State(&f), -1);
    EXPECT_EQ(TempFile_Size(&f), -1);
    EXPECT_EQ(TempFile_Write(&f, "data", 4), -1);
    auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), c.questions);
    EXPECT_NE(calls[0].text.find(u"on C drive"), std::u16string::npos);
    EXPECT_EQ(calls[0].caption, u"Error");
    EXPECT_EQ(calls[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND));
    CloseHandle(f.handle);
}

INSTANTIATE_TEST_SUITE_P(Answers, TempFileRetry,
                         ::testing::Values(RetryCase{"Cancel", {IDCANCEL}, 0, 1},
                                           RetryCase{"NoBoxCouldBeShown", {}, 0, 1},
                                           RetryCase{"OkThenNoBox", {IDOK, IDOK}, 0, 3},
                                           RetryCase{"OkForEver", {}, IDOK, size_t(kTempWriteRetries)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the renderer's answerer nobody is asked: the write gives up at once.
TEST(TempFiles, WithoutAnAnswererAFailedWriteGivesUpWithoutAsking) {
    ASSERT_EQ(Prompt_GetAnswerer(), nullptr);
    TempFile f;
    openOnFullDisk(&f);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(TempFile_Write(&f, "data", 4), -1);
    EXPECT_EQ(TempFile_State(&f), -1);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    CloseHandle(f.handle);
}

TEST(Folders, PathsAreMadeOneFolderAtATime) {
    struct Case {
        const WCHAR* path;
        std::vector<const WCHAR*> made;
        const WCHAR* notMade;
    } cases[] = {
        {u"C:\\a\\b\\c.prn", {u"C:\\a", u"C:\\a\\b", u"C:\\a\\b\\c.prn"}, nullptr},
        {u"C:\\d\\e\\", {u"C:\\d", u"C:\\d\\e"}, u"C:\\d\\e\\f"},
        // The yen sign ends a folder here too (what the platform makes of the name is its own).
        {u"C:/g\u00A5h/i", {u"C:\\g", u"C:\\g\u00A5h\\i"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(Dir_CreatePath(nullptr, c.path), 0);
        for (const WCHAR* made : c.made) EXPECT_TRUE(fs::is_directory(plat::hostPath(made)));
        if (c.notMade) {
            EXPECT_FALSE(fs::exists(plat::hostPath(c.notMade)));
        }
    }
    EXPECT_EQ(Dir_CreatePath(nullptr, u""), 0);
    EXPECT_EQ(Dir_CreatePath(nullptr, u"C:\\a\\b"), 0);  // already there
}

TEST(Folders, AFolderThatCannotBeMadeAsksTheUser) {
    m714e::test::put(plat::hostPath(u"C:\\file.txt"), "x");
    rendertest::MessageBoxPrompts prompts;
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDCANCEL});
    EXPECT_EQ(Dir_CreatePath(nullptr, u"C:\\file.txt\\sub\\x"), -1);
    EXPECT_EQ(Dir_Create(nullptr, u"C:\\file.txt\\sub"), -2);
    auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND));
}

namespace {
class DriverFiles : public spooltest::InstalledPrinter {};
}  // namespace

TEST_F(DriverFiles, TheDriverFolderComesFromTheDriverPath) {
    WCHAR* directory = Driver_GetDirectory(added);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(std::u16string(directory), std::u16string(spooltest::kDir) + u"\\");
    Mem_Free(directory);
    EXPECT_EQ(Driver_GetDirectory(nullptr), nullptr);
    // The test driver's description file is not there: no module path.
    EXPECT_EQ(Driver_GetModulePath(added, 4), nullptr);
}

TEST_F(DriverFiles, FormSizesByNameOrNumberInTenthsOfAMillimetre) {
    FORM_INFO_1W label{FORM_USER, const_cast<LPWSTR>(u"Label 60x40"), {60049, 40050}, {1249, 1250, 58751, 38799}};
    ASSERT_TRUE(AddFormW(added, 1, reinterpret_cast<LPBYTE>(&label)));
    using Size = std::array<SHORT, kFormSizeValues>;
    struct Case {
        const char16_t* name;
        WORD index;
        int result;
        Size size;
    } cases[] = {
        {u"A4", 0, 1, {2100, 2970, 0, 0, 2100, 2970}},
        {nullptr, 9, 1, {2100, 2970, 0, 0, 2100, 2970}},
        {u"A4 Extra", 5, 1, {2355, 3223, 0, 0, 2355, 3223}},  // the name wins over the number
        {u"Label 60x40", 0, 1, {600, 401, 12, 13, 588, 388}},
        {nullptr, 119, 1, {600, 401, 12, 13, 588, 388}},
        {nullptr, 120, 2, {}},
        {nullptr, 0, 10, {}},
        {u"No Such Form", 0, 2, {}},
    };
    for (const Case& c : cases) {
        Size got{};
        EXPECT_EQ(Forms_GetSize(added, c.name, c.index, got.data()), c.result) << c.index;
        EXPECT_EQ(got, c.size) << c.index;
    }
    SHORT got[kFormSizeValues] = {};
    EXPECT_EQ(Forms_GetSize(nullptr, u"A4", 0, got), 3);
    EXPECT_EQ(Forms_GetSize(nullptr, nullptr, 9, got), 3);
    EXPECT_EQ(Forms_GetSize(added, u"A4", 0, nullptr), 10);

    struct Find {
        HANDLE printer;
        const char16_t* name;
        WORD number;
    } finds[] = {
        {added, u"A4", 9},
        {added, u"Letter", 1},
        {added, u"a4", 0},           // the spooler's own lookup ignores case; this one does not
        {added, u"Label 60x40", 0},  // a user's form
        {added, u"No Such Form", 0},
        {added, nullptr, 0},
        {nullptr, u"A4", 0},
    };
    for (size_t i = 0; i < std::size(finds); ++i)
        EXPECT_EQ(Forms_FindBuiltInByName(finds[i].printer, finds[i].name), finds[i].number) << i;
}
