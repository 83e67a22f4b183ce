// rcc against an outside resource compiler: each script goes through rcc and through
// x86_64-w64-mingw32-windres (with the system cpp), and every resource either writes must be
// the other's to the byte. Where the two differ on purpose, the case says how and why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "win/resdir.h"
#include "test_python.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Type and name as text: "#5" for an id, the upper-cased name otherwise; and the language.
using Key = std::tuple<std::string, std::string, uint16_t>;
using Resources = std::map<Key, Bytes>;

uint16_t word(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
uint32_t dword(const Bytes& b, size_t at) { return word(b, at) | (static_cast<uint32_t>(word(b, at + 2)) << 16); }

void putWord(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void putDword(Bytes& b, uint32_t v) {
    putWord(b, v);
    putWord(b, v >> 16);
}

std::string hex(const Bytes& b) {
    std::string out;
    char two[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", b[i]);
        out += two;
        if (i % 4 == 3) out += ' ';
    }
    return out;
}

// A DIB of w x h at `bits` per pixel: header, colour table and pixels, then for an icon image
// its AND mask, the header giving twice the height as icon images do.
Bytes dib(int w, int h, int bits, bool iconImage) {
    Bytes b;
    const int colours = bits <= 8 ? 1 << bits : 0;
    putDword(b, 40);
    putDword(b, uint32_t(w));
    putDword(b, uint32_t(iconImage ? 2 * h : h));
    putWord(b, 1);
    putWord(b, uint32_t(bits));
    for (int i = 0; i < 6; ++i) putDword(b, 0);
    for (int i = 0; i < colours; ++i) putDword(b, uint32_t(i * 0x00102030));
    const size_t stride = ((size_t(w) * size_t(bits) + 31) / 32) * 4;
    for (size_t i = 0; i < stride * size_t(h); ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
    if (iconImage) {
        const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
        for (size_t i = 0; i < maskStride * size_t(h); ++i) b.push_back(static_cast<uint8_t>(0xF0 ^ i));
    }
    return b;
}

Bytes bmpFile(int w, int h, int bits) {
    Bytes body = dib(w, h, bits, false);
    Bytes f = {'B', 'M'};
    putDword(f, uint32_t(14 + body.size()));
    putDword(f, 0);
    putDword(f, 14 + 40 + (bits <= 8 ? 4u << bits : 0u));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

struct IconImage {
    int size, bits;
    bool depthInDirectory;  // planes and bit count written in the file's entry, or left 0
};

Bytes icoFile(const std::vector<IconImage>& images) {
    Bytes f;
    putWord(f, 0);
    putWord(f, 1);
    putWord(f, uint32_t(images.size()));
    std::vector<Bytes> bodies;
    size_t offset = 6 + 16 * images.size();
    for (const auto& i : images) {
        bodies.push_back(dib(i.size, i.size, i.bits, true));
        f.push_back(static_cast<uint8_t>(i.size));
        f.push_back(static_cast<uint8_t>(i.size));
        f.push_back(static_cast<uint8_t>(i.bits <= 8 ? 1 << i.bits : 0));
        f.push_back(0);
        putWord(f, i.depthInDirectory ? 1 : 0);
        putWord(f, i.depthInDirectory ? uint32_t(i.bits) : 0);
        putDword(f, uint32_t(bodies.back().size()));
        putDword(f, uint32_t(offset));
        offset += bodies.back().size();
    }
    for (const auto& b : bodies) f.insert(f.end(), b.begin(), b.end());
    return f;
}

struct CursorImage {
    int size, bits, hotX, hotY;
};

// A .cur file: the icon directory with type 2 and each entry's planes and depth replaced by its
// hotspot.
Bytes curFile(const std::vector<CursorImage>& images) {
    Bytes f;
    putWord(f, 0);
    putWord(f, 2);
    putWord(f, uint32_t(images.size()));
    std::vector<Bytes> bodies;
    size_t offset = 6 + 16 * images.size();
    for (const auto& i : images) {
        bodies.push_back(dib(i.size, i.size, i.bits, true));
        f.push_back(static_cast<uint8_t>(i.size));
        f.push_back(static_cast<uint8_t>(i.size));
        f.push_back(static_cast<uint8_t>(i.bits <= 8 ? 1 << i.bits : 0));
        f.push_back(0);
        putWord(f, uint32_t(i.hotX));
        putWord(f, uint32_t(i.hotY));
        putDword(f, uint32_t(bodies.back().size()));
        putDword(f, uint32_t(offset));
        offset += bodies.back().size();
    }
    for (const auto& b : bodies) f.insert(f.end(), b.begin(), b.end());
    return f;
}

// The names the scripts use that the SDK headers define: rcc knows them built in, windres reads
// them from this header.
constexpr const char* kSdkNames = R"(#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_CONTEXTHELP 0x00000400L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_SHELLFONT 0x48L
#define DS_CONTROL 0x400L
#define BS_MULTILINE 0x2000L
#define BS_NOTIFY 0x4000L
#define ES_AUTOHSCROLL 0x80L
#define ES_NUMBER 0x2000L
#define SS_NOTIFY 0x100L
#define LBS_SORT 0x2L
#define CBS_DROPDOWNLIST 0x3L
#define SBS_VERT 0x1L
#define UDS_SETBUDDYINT 0x2L
#define TBS_AUTOTICKS 0x1L
#define MFT_RADIOCHECK 0x200L
#define MFT_SEPARATOR 0x800L
#define MFS_CHECKED 0x8L
#define MFS_GRAYED 0x3L
#define IDOK 1
#define IDCANCEL 2
#define VK_DELETE 0x2E
#define VK_F6 0x75
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
)";

// The script's own ids.
constexpr const char* kIds = R"(#define IDD_ALL 100
#define IDR_MAIN 200
#define IDI_APP 300
#define IDC_CUSTOM 1001
#define IDC_PUSH 1002
#define IDC_CHECK 1003
#define IDC_AUTOCHECK 1004
#define IDC_RADIO 1005
#define IDC_AUTORADIO 1006
#define IDC_GROUP 1007
#define IDC_EDIT 1008
#define IDC_LIST 1009
#define IDC_COMBO 1010
#define IDC_SCROLL 1011
#define IDC_ICON 1012
#define IDC_TRACK 1013
#define IDC_STATIC (-1)
)";

class RccAgainstWindres : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(std::getenv("M714E_HOST_ROOT")) / "windres";
        fs::create_directories(dir_ / "images");
        write("sdk_names.h", kSdkNames);
        write("ids.h", kIds);
        writeBytes("four.bmp", bmpFile(5, 3, 4));
        writeBytes("images/true.bmp", bmpFile(3, 2, 24));
        writeBytes("mono.bmp", bmpFile(9, 2, 1));
        writeBytes("app.ico", icoFile({{16, 4, true}, {32, 32, true}, {48, 8, true}}));
        writeBytes("one.ico", icoFile({{32, 1, true}}));
        writeBytes("bare.ico", icoFile({{16, 4, false}, {32, 32, false}}));
        // windres puts depth 1 in every cursor group entry whatever the image holds; rcc the
        // image's own, as rc.exe does. Monochrome cursors, which both write alike.
        writeBytes("arrow.cur", curFile({{32, 1, 3, 5}, {16, 1, 15, 0}}));
        writeBytes("hand.cur", curFile({{48, 1, 10, 2}}));
        writeBytes("blob.bin", Bytes{0, 1, 2, 0xFF, 'x'});
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    void writeBytes(const std::string& name, const Bytes& b) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    static int run(const std::string& command) {
        const int status = m714e::test::shell(command);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string quoted(const fs::path& p) const { return "'" + p.string() + "'"; }

    // The resources windres writes for the script, read from its .res file.
    Resources windres(const std::string& script) {
        write("script.rc", script);
        const std::string command = "x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-xc "
                                    "--preprocessor-arg=-E --preprocessor-arg=-include --preprocessor-arg=" +
                                    quoted(dir_ / "sdk_names.h") + " -c 65001 -O res -i " + quoted(dir_ / "script.rc") +
                                    " -o " + quoted(dir_ / "script.res") + " 2>" + quoted(dir_ / "windres.txt");
        EXPECT_EQ(run("cd " + quoted(dir_) + " && " + command), 0) << slurp(dir_ / "windres.txt");
        const std::string file = slurp(dir_ / "script.res");
        const Bytes b(file.begin(), file.end());
        Resources out;
        size_t at = 0;
        while (at + 32 <= b.size()) {
            const uint32_t dataSize = dword(b, at), headerSize = dword(b, at + 4);
            size_t p = at + 8;
            const std::string type = resName(b, p), name = resName(b, p);
            p = (p + 3) & ~size_t(3);
            const uint16_t language = word(b, p + 6);
            if (dataSize != 0 || type != "#0")  // the empty entry that opens every .res file
                out[{type, name, language}] = Bytes(b.begin() + long(at + headerSize), b.begin() + long(at + headerSize + dataSize));
            at = (at + headerSize + dataSize + 3) & ~size_t(3);
        }
        return out;
    }

    // The resources rcc writes for the script, read back from the directory in its source.
    Resources rcc(const std::string& script) {
        write("script.rc", script);
        EXPECT_EQ(run(std::string(RCC_PATH) + " -I " + quoted(dir_) + " -o " + quoted(dir_ / "out.cpp") + " " +
                      quoted(dir_ / "script.rc") + " 2>" + quoted(dir_ / "rcc.txt")),
                  0)
            << slurp(dir_ / "rcc.txt");
        const std::string source = slurp(dir_ / "out.cpp");
        Bytes blob;
        // The array's bytes are written 0xhh, and nothing before the array is.
        for (size_t at = source.find("= {"); at != std::string::npos && (at = source.find("0x", at)) != std::string::npos; at += 4)
            blob.push_back(static_cast<uint8_t>(std::stoul(source.substr(at + 2, 2), nullptr, 16)));
        Resources out;
        if (blob.size() < sizeof(plat::res::Header)) return out;
        const uint32_t count = dword(blob, 8);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = sizeof(plat::res::Header) + i * sizeof(plat::res::Entry);
            const auto name = [&](uint32_t offset, uint16_t id) {
                if (!offset) return "#" + std::to_string(id);
                std::string s;
                for (size_t p = offset; word(blob, p); p += 2) s += static_cast<char>(word(blob, p));
                return s;
            };
            const uint32_t dataOffset = dword(blob, e + 16), dataSize = dword(blob, e + 20);
            out[{name(dword(blob, e), word(blob, e + 8)), name(dword(blob, e + 4), word(blob, e + 10)), word(blob, e + 12)}] =
                Bytes(blob.begin() + long(dataOffset), blob.begin() + long(dataOffset + dataSize));
        }
        return out;
    }

    static std::string resName(const Bytes& b, size_t& p) {
        if (word(b, p) == 0xFFFF) {
            const uint16_t id = word(b, p + 2);
            p += 4;
            return "#" + std::to_string(id);
        }
        std::string s;
        for (; word(b, p); p += 2) s += static_cast<char>(word(b, p));
        p += 2;
        return s;
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Both compilers' resources, each the other's to the byte.
    void expectSame(const Resources& ours, const Resources& theirs) {
        for (const auto& [key, bytes] : theirs) {
            SCOPED_TRACE(std::get<0>(key) + "/" + std::get<1>(key) + "/" + std::to_string(std::get<2>(key)));
            auto it = ours.find(key);
            ASSERT_NE(it, ours.end()) << "rcc does not write it";
            EXPECT_EQ(hex(it->second), hex(bytes));
        }
        EXPECT_EQ(ours.size(), theirs.size());
    }

    fs::path dir_;
};

TEST_F(RccAgainstWindres, EachResourceTypeHasTheSameBytes) {
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"DIALOGEX with every control kind", R"(#include "ids.h"
IDD_ALL DIALOGEX 10, 20, 240, 180, 0x1234
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_CONTEXTHELP
CAPTION "Every control"
MENU IDR_MAIN
CLASS "MyDialogClass"
FONT 9, "MS Shell Dlg", 700, 1, 128
BEGIN
    CONTROL "Custom", IDC_CUSTOM, "msctls_updown32", UDS_SETBUDDYINT | WS_TABSTOP, 1, 2, 30, 12, WS_EX_CLIENTEDGE, 501
    CONTROL "", IDC_TRACK, "msctls_trackbar32", TBS_AUTOTICKS | NOT WS_VISIBLE, 1, 16, 100, 15
    PUSHBUTTON "&Push", IDC_PUSH, 5, 34, 50, 14, BS_MULTILINE, WS_EX_STATICEDGE, 502
    DEFPUSHBUTTON "OK", IDOK, 60, 34, 50, 14
    PUSHBUTTON "Cancel", IDCANCEL, 115, 34, 50, 14, NOT WS_TABSTOP
    CHECKBOX "Check", IDC_CHECK, 5, 52, 60, 10, BS_NOTIFY
    AUTOCHECKBOX "Auto check", IDC_AUTOCHECK, 70, 52, 60, 10, NOT WS_TABSTOP
    RADIOBUTTON "Radio", IDC_RADIO, 5, 64, 60, 10, WS_GROUP
    AUTORADIOBUTTON "Auto radio", IDC_AUTORADIO, 70, 64, 60, 10
    GROUPBOX "Group", IDC_GROUP, 2, 48, 200, 30
    EDITTEXT IDC_EDIT, 5, 80, 60, 12, ES_AUTOHSCROLL | ES_NUMBER, WS_EX_CLIENTEDGE
    LTEXT "Left", IDC_STATIC, 70, 80, 30, 8
    RTEXT "Right", -1, 100, 80, 30, 8, SS_NOTIFY
    CTEXT "Centre ""quoted""", 77, 130, 80, 40, 8, 0, 0, 503
    LISTBOX IDC_LIST, 5, 95, 60, 40, LBS_SORT | WS_VSCROLL
    COMBOBOX IDC_COMBO, 70, 95, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL
    SCROLLBAR IDC_SCROLL, 135, 95, 8, 40, SBS_VERT
    ICON IDI_APP, IDC_ICON, 150, 95
    ICON "appicon", 1014, 180, 95
END
)"},
        {"DIALOGEX headers: defaults, names, no font, a shell font", R"(
1 DIALOGEX 0, 0, 100, 50
CAPTION "Defaults"
FONT 8, "MS Shell Dlg"
MENU mainmenu
BEGIN
    PUSHBUTTON "A", 1, 1, 1, 10, 10
END
named DIALOGEX 0, 0, 100, 50
STYLE WS_CHILD | DS_CONTROL
CLASS 7
MENU 9
BEGIN
END
3 DIALOGEX 1, 2, 3, 4
STYLE DS_SHELLFONT | WS_POPUP
FONT 8, "MS Shell Dlg 2", 400, 0, 1
LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT
CAPTION "日本語のダイアログ"
BEGIN
    LTEXT "印刷", 2, 1, 1, 20, 8
END
)"},
        {"MENU", R"(#include "ids.h"
IDR_MAIN MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", 100
        MENUITEM "Checked", 101, CHECKED
        MENUITEM "Grayed", 102, GRAYED, CHECKED
        MENUITEM SEPARATOR
        POPUP "Recent", INACTIVE
        BEGIN
            MENUITEM "One", 110, MENUBREAK
            MENUITEM "Two", 111 MENUBARBREAK
        END
        MENUITEM "E&xit", 103
    END
    MENUITEM "&Help", 200, HELP
END
LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT
IDR_MAIN MENU
BEGIN
    MENUITEM "ファイル", 100
END
)"},
        {"MENUEX", R"(
5 MENUEX
BEGIN
    POPUP "&View", 300, 0, 0, 77
    BEGIN
        MENUITEM "Big", 301, MFT_RADIOCHECK, MFS_CHECKED
        MENUITEM "", 0, MFT_SEPARATOR
        MENUITEM "Small", 302
        POPUP "Deeper", 310
        BEGIN
            MENUITEM "Inside", 311
        END
    END
    MENUITEM "Last", 303, 0, MFS_GRAYED
END
)"},
        {"BITMAP", R"(
1 BITMAP "four.bmp"
truecolour BITMAP "images/true.bmp"
3 BITMAP "mono.bmp"
)"},
        {"ICON with its group", R"(#include "ids.h"
IDI_APP ICON "app.ico"
appicon ICON "one.ico"
)"},
        {"CURSOR with its group, beside an icon", R"(#include "ids.h"
IDI_APP ICON "app.ico"
1 CURSOR "arrow.cur"
handcursor CURSOR DISCARDABLE "hand.cur"
)"},
        {"RCDATA", R"(
1 RCDATA BEGIN 1, 2L, "ab", L"cd", 0x7FFF, -1, 0x12345678L END
datafile RCDATA "blob.bin"
7 RCDATA DISCARDABLE { "x" "y" }
)"},
        {"VERSIONINFO", R"(
1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 5,6,7,8
 FILEFLAGSMASK 0x3fL
 FILEFLAGS 0x0L
 FILEOS 0x40004L
 FILETYPE 0x2L
 FILESUBTYPE 0x0L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904b0"
        BEGIN
            VALUE "CompanyName", "Corvane International, Inc."
            VALUE "FileVersion", "1.2.3.4"
            VALUE "OddLength", "abc"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
)"},
        {"a type named by the module", R"(
104 LOCALE_TEXT "blob.bin"
105 LOCALE_TEXT BEGIN "[Resource]", 0 END
)"},
        {"ACCELERATORS: virtual keys with CONTROL, SHIFT and ALT, characters, numbers", R"(
128 ACCELERATORS
BEGIN
    "S", 32777, VIRTKEY, CONTROL
    VK_DELETE, 32783, VIRTKEY
    VK_F6, 57680, VIRTKEY
    VK_F6, 57681, VIRTKEY, SHIFT
    "Z", 57643, VIRTKEY, ALT, NOINVERT
    "x", 7, ASCII
    65, 8
END
LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT
keys ACCELERATORS
BEGIN
    "b", 9
END
)"},
        {"STRINGTABLE", R"(
STRINGTABLE
BEGIN
    1 "one"
    17 "seventeen\ttab"
    731 "Latin"
END
LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT
STRINGTABLE
BEGIN
    1 "一"
    731 "日本語"
END
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Resources theirs = windres(c.script);
        ASSERT_FALSE(theirs.empty());
        expectSame(rcc(c.script), theirs);
    }
}

// Where rcc writes what the Windows documentation asks for and windres does not: the bytes at
// `offset` of the one resource differ as given, everything else is the same.
TEST_F(RccAgainstWindres, DiffersOnlyWhereWindresLosesWhatTheScriptSays) {
    const struct {
        const char* what;
        const char* script;
        Key key;
        size_t offset;
        Bytes ours, theirs;
    } cases[] = {
        // windres drops an ICON control's width and height; the dialog manager sizes the image
        // to them when given (and to the icon when 0).
        {"ICON control with a size", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n    ICON 5, 7, 1, 2, 30, 40\nEND\n",
         {"#5", "#1", 0x0409}, 48, {30, 0, 40, 0}, {0, 0, 0, 0}},
        // An .ico file that leaves planes and depth 0 in its directory: windres derives the depth
        // from the colour count, which a 32-bit image does not have; rcc reads the image's header.
        {"icon group depth from the image", "1 ICON \"bare.ico\"\n", {"#14", "#1", 0x0409}, 26, {32, 0}, {0, 0}},
        // "^C" is the control character C makes (3), as the Windows documentation has it, which
        // TranslateAcceleratorW matches against WM_CHAR; windres writes Ctrl and the virtual key C.
        {"accelerator of a control character", "1 ACCELERATORS\nBEGIN\n    \"^C\", 6\nEND\n", {"#9", "#1", 0x0409}, 0,
         {0x80, 0, 3, 0}, {0x89, 0, 'C', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Resources theirs = windres(c.script), ours = rcc(c.script);
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_TRUE(ours.count(c.key) && theirs.count(c.key));
        Bytes a = ours.at(c.key), b = theirs.at(c.key);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GE(a.size(), c.offset + c.ours.size());
        EXPECT_EQ(hex(Bytes(a.begin() + long(c.offset), a.begin() + long(c.offset + c.ours.size()))), hex(c.ours));
        EXPECT_EQ(hex(Bytes(b.begin() + long(c.offset), b.begin() + long(c.offset + c.theirs.size()))), hex(c.theirs));
        std::copy(c.theirs.begin(), c.theirs.end(), a.begin() + long(c.offset));
        EXPECT_EQ(hex(a), hex(b)) << "nothing else differs";
        for (const auto& [key, bytes] : theirs) {
            if (key == c.key) continue;
            EXPECT_EQ(hex(ours.at(key)), hex(bytes));
        }
    }
}

// windres turns a MENUEX whose item is MENUITEM SEPARATOR into a version 0 MENU template; rcc
// keeps the extended template with an MFT_SEPARATOR item, as the script asked.
TEST_F(RccAgainstWindres, KeepsAnExtendedMenuWithASeparatorExtended) {
    const char* script = "1 MENUEX\nBEGIN\n    MENUITEM SEPARATOR\nEND\n";
    const Key key{"#4", "#1", 0x0409};
    const Resources theirs = windres(script), ours = rcc(script);
    ASSERT_TRUE(theirs.count(key) && ours.count(key));
    EXPECT_EQ(hex(theirs.at(key)), "00000000 80000000 0000");
    // version 1, items 4 bytes on, help id 0; type MFT_SEPARATOR, state 0, id 0, last, no text
    EXPECT_EQ(hex(ours.at(key)), "01000400 00000000 00080000 00000000 00000000 80000000 ");
}

// A TOOLBAR is the 16-bit record the frame's toolbar reads (version 1, the button size, the count
// and the ids, 0 for a separator); windres writes 32-bit fields without the version. The two hold
// the same numbers.
TEST_F(RccAgainstWindres, WritesTheToolbarRecordWithTheNumbersWindresReads) {
    const char* script = "#include \"ids.h\"\n128 TOOLBAR 16, 15\nBEGIN\n    BUTTON IDC_PUSH\n    SEPARATOR\n"
                         "    BUTTON 32777\n    SEPARATOR\n    BUTTON IDC_CHECK\nEND\n";
    const Key key{"#241", "#128", 0x0409};
    const Resources theirs = windres(script), ours = rcc(script);
    ASSERT_TRUE(theirs.count(key) && ours.count(key));
    const Bytes& w = theirs.at(key);
    const Bytes& r = ours.at(key);
    ASSERT_EQ(w.size(), 4u * (3 + 5));
    ASSERT_EQ(r.size(), 2u * (4 + 5));
    EXPECT_EQ(word(r, 0), 1);
    for (size_t i = 0; i < 3 + 5; ++i) EXPECT_EQ(word(r, 2 + 2 * i), dword(w, 4 * i)) << "field " << i;
    EXPECT_EQ(hex(r), "01001000 0f000500 ea030000 09800000 eb03");
}

}  // namespace
