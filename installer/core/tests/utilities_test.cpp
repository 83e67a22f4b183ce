// ZantoUtilities: formatting, error texts, names, paths, key names and separated lists.
#include <gtest/gtest.h>

#include <wingdi.h>
#include <winuser.h>

#include <cstring>

#include "ZantoUtilities.h"

namespace {

using namespace ZantoUtilities;

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

TEST(UtilitiesFormat, NarrowFormatTakesWideArgumentsAndNeverCuts) {
    EXPECT_EQ(text(formatString("%s has %d", WTEXT("queue"), 3)), WString(WTEXT("queue has 3")));
    const CXString long5000(WCHAR('w'), 4990);
    const CXString whole = formatString("<%s>%d", static_cast<const WCHAR*>(long5000), 12345678);
    EXPECT_EQ(whole.GetLength(), 5000);
    EXPECT_EQ(text(whole.Right(9)), WString(WTEXT(">12345678")));
    // A format longer than the first buffer is formatted whole too.
    const std::string longFormat = std::string(3000, 'f') + "%d";
    EXPECT_EQ(formatString(longFormat.c_str(), 9).GetLength(), 3001);
}

TEST(UtilitiesFormat, LastErrorTexts) {
    EXPECT_EQ(text(FormatLastErrorDisplayString(0)),
              WString(WTEXT("GetLastError(): The operation completed successfully.\r\n")));
    EXPECT_EQ(text(FormatLastErrorDisplayString(5)), WString(WTEXT("GetLastError() = 5/0x5: Access is denied.\r\n")));
    SetLastError(0);
    EXPECT_EQ(text(FormatLastErrorDisplayString(0x7654321)),
              WString(WTEXT("GetLastError() = 124076833/0x7654321: Unknown value")));
    EXPECT_EQ(GetLastError(), 0x7654321u);
    EXPECT_EQ(text(GetDisplayableFileVersion(0x0001000200030004ULL)), WString(WTEXT("1.2.3.4")));
    EXPECT_EQ(text(GetDisplayableFileVersion(0xFFFF000000000000ULL)), WString(WTEXT("65535.0.0.0")));
}

TEST(UtilitiesNames, PathsAndExtensions) {
    struct Case {
        CXString got;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {getFileNameFromFullPath(WTEXT("C:\\a\\b.txt")), WTEXT("b.txt")},
        {getFileNameFromFullPath(WTEXT("b.txt")), WTEXT("b.txt")},
        {getPathFromFileName(WTEXT("C:\\a\\b.txt")), WTEXT("C:\\a\\")},
        {getPathFromFileName(WTEXT("b.txt")), WTEXT("")},
        {GetNameWithoutExtension(WTEXT("noext")), WTEXT("noext")},
        {GetNameWithoutExtension(WTEXT("a.b.c")), WTEXT("a.b")},
        {GetNameWithoutExtensionOrSpaces(WTEXT("my file.x")), WTEXT("myfile")},
        {GetExtensionFromFileName(WTEXT("a.tar.gz")), WTEXT(".gz")},
        {GetExtensionFromFileName(WTEXT("none")), WTEXT("")},
        {replaceSubString(WTEXT("aXbXc"), WTEXT("X"), WTEXT("--")), WTEXT("a--b--c")},
        {replaceSubString(WTEXT("aXb"), WTEXT("X"), WTEXT("XY")), WTEXT("aXb")},
        {replaceSubString(WTEXT("aXb"), WTEXT(""), WTEXT("Y")), WTEXT("aXb")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), WString(c.expected));
    EXPECT_EQ(text(getModuleName()).find(WTEXT("setupcore.so")) == WString::npos, false) << "module name";
}

TEST(UtilitiesNames, PrinterAndPortKeys) {
    struct Case {
        CXString got;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {ConvertPrinterNameToRegistryKey(WTEXT("\\\\server\\queue,winspool,Ne01:")), WTEXT("//server/queue")},
        {ConvertPrinterNameToRegistryKey(WTEXT("")), WTEXT("")},
        {ConvertPortNameToRegistryKey(WTEXT("")), WTEXT("PrinterPorts")},
        {ConvertPortNameToRegistryKey(WTEXT("IP_1\\x,y")), WTEXT("PrinterPorts\\IP_1/x")},
        {CombinePrinterNameAndPortIntoRegistryKey(WTEXT("P"), WTEXT("LPT1:")), WTEXT("P\\PrinterPorts\\LPT1:")},
        {CombinePrinterNameAndPortIntoRegistryKey(WTEXT(""), WTEXT("LPT1:")), WTEXT("PrinterPorts\\LPT1:")},
        {ConvertPrinterNameToFilenameCompatible(WTEXT("http://Host:631/Printers/Q?\"<>|")),
         WTEXT("http_host_631_printers_q_____")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), WString(c.expected));
}

TEST(UtilitiesNames, DebugNames) {
    EXPECT_EQ(WString(DeviceCapabilitiesString(8)), WString(WTEXT("Unknown capability")));
    EXPECT_EQ(WString(DeviceCapabilitiesString(0xFFFF)), WString(WTEXT("Unknown capability")));
    EXPECT_EQ(WString(DeviceCapabilitiesString(35)), WString(WTEXT("DC_MEDIATYPES")));
    EXPECT_EQ(WString(DeviceCapabilitiesString(0xFFFE)), WString(WTEXT("ZTO_DC_OPTIONS")));
    EXPECT_EQ(text(DevmodeDmFieldString(nullptr)), WString(WTEXT("Undefined")));
    DEVMODEW dm;
    std::memset(&dm, 0, sizeof dm);
    EXPECT_EQ(text(DevmodeDmFieldString(&dm)), WString(WTEXT("")));
    dm.dmFields = 0x1FF | 0xC0000000;  // nine named bits and the two unnamed ones
    const WString nine = text(DevmodeDmFieldString(&dm));
    EXPECT_EQ(std::count(nine.begin(), nine.end(), WCHAR('\n')), 1);
    EXPECT_EQ(nine.substr(0, 15), WString(WTEXT("DM_ORIENTATION|")));
    EXPECT_NE(nine.find(WTEXT("\n|DM_COPIES")), WString::npos);
}

TEST(UtilitiesLists, SeparatedStrings) {
    const std::vector<CXString> reversed = parseCharacterSeparatedStrings(WTEXT("a, b,,c"), WCHAR(','), false, true);
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_EQ(text(reversed[0]), WString(WTEXT("c")));
    EXPECT_EQ(text(reversed[1]), WString(WTEXT("b")));
    EXPECT_EQ(text(reversed[2]), WString(WTEXT("a")));
    const std::vector<CXString> ordered = parseCharacterSeparatedStrings(WTEXT("a, b,,c"), WCHAR(','), true, false);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(text(ordered[1]), WString(WTEXT(" b")));
    EXPECT_TRUE(parseCharacterSeparatedStrings(WTEXT(",,"), WCHAR(','), true, true).empty());
}

TEST(UtilitiesConvert, BufferRules) {
    char narrow[8];
    EXPECT_EQ(WideCharStrToMultiByteStr(WTEXT("abc"), narrow, 0), 0);
    EXPECT_EQ(WideCharStrToMultiByteStr(WTEXT("abc"), nullptr, 0), 4);
    EXPECT_EQ(WideCharStrToMultiByteStr(WTEXT("abcdefghij"), narrow, sizeof narrow), 8);
    EXPECT_STREQ(narrow, "abcdefg");
    WCHAR wide[4];
    EXPECT_EQ(MultiByteStrToWideCharStr("xyz", wide, 4), 4);
    EXPECT_EQ(WString(wide), WString(WTEXT("xyz")));
    EXPECT_EQ(MultiByteStrToWideCharStr("xyzw", wide, 4), 4);
    EXPECT_EQ(WString(wide), WString(WTEXT("xyz")));
    CXString s(WTEXT("own"));
    CXString copy(s);
    WCHAR* p = getCharPtr(copy);
    p[0] = WCHAR('O');
    EXPECT_EQ(text(s), WString(WTEXT("own")));
    EXPECT_EQ(text(copy), WString(WTEXT("Own")));
}

// A top-down 32-bit DIB section selected into a memory DC, its pixels at hand.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    DWORD* bits = nullptr;
    int width = 0;
    Canvas(int w, int h, DWORD fill) : width(w) {
        BITMAPINFO info;
        ZeroMemory(&info, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        for (int i = 0; bits != nullptr && i < w * h; ++i) bits[i] = fill;
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    DWORD at(int x, int y) const { return bits[y * width + x] & 0x00FFFFFF; }
};

const DWORD kWhite = 0xFFFFFF, kRed = 0xFF0000, kMagenta = 0xFF00FF;  // as a DIB's pixels: 0xRRGGBB

TEST(UtilitiesDrawing, TheBitmapLandsOnTheTargetWithoutItsTransparentColour) {
    HWND window = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("face"), WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND target = CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), WS_CHILD | WS_VISIBLE, 20, 30, 40, 20, window, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    // The picture: a red left half and a right half in the colour left out.
    Canvas picture(4, 2, kRed);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) picture.bits[y * 4 + x] = kMagenta;
    SelectObject(picture.dc, picture.previous);  // a bitmap is selected into one DC at a time

    struct Case {
        int stretch;
        int width, height;  // of the copy on the face
    } cases[] = {{0, 4, 2}, {1, 40, 20}};
    for (const Case& c : cases) {
        Canvas face(200, 150, kWhite);
        ZantoUtilities::DrawTransparentBmp(face.dc, window, picture.bitmap, target, RGB(255, 0, 255), c.stretch);
        int red = 0, elsewhere = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool inCopy = x >= 20 && x < 20 + c.width && y >= 30 && y < 30 + c.height;
                const bool leftHalf = inCopy && x < 20 + c.width / 2;
                if (face.at(x, y) == kRed) ++red;
                if (face.at(x, y) != (leftHalf ? kRed : kWhite)) ++elsewhere;
            }
        EXPECT_EQ(red, c.width / 2 * c.height) << "stretch " << c.stretch;
        EXPECT_EQ(elsewhere, 0) << "stretch " << c.stretch;
    }
    DestroyWindow(window);
}

}  // namespace
