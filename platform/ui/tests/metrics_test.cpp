// System metrics and the non-client parameters: the classic sizes at 96 dpi, read from one table
// by both calls, and the screen from the host setting.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The screen setting for one case; gone again when it ends.
struct ScreenSetting {
    explicit ScreenSetting(const char* value) {
        if (value)
            setenv("M714E_SCREEN", value, 1);
        else
            unsetenv("M714E_SCREEN");
    }
    ~ScreenSetting() { unsetenv("M714E_SCREEN"); }
};

}  // namespace

TEST(Metrics, TheClassicSizesAt96Dpi) {
    const struct {
        int index;
        int value;
    } cases[] = {
        {SM_CXICON, 32},     {SM_CYICON, 32},      {SM_CXSMICON, 16},   {SM_CYSMICON, 16},   {SM_CYCAPTION, 19},
        {SM_CXSIZE, 18},     {SM_CXBORDER, 1},     {SM_CYBORDER, 1},    {SM_CXEDGE, 2},      {SM_CYEDGE, 2},
        {SM_CXFIXEDFRAME, 3}, {SM_CYFIXEDFRAME, 3}, {SM_CXSIZEFRAME, 4}, {SM_CYSIZEFRAME, 4}, {SM_CXVSCROLL, 16},
        {SM_CYHSCROLL, 16},  {SM_CXCURSOR, 32},    {SM_CYCURSOR, 32},   {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},
        {SM_CXDRAG, 4},      {SM_CYMENU, 19},      {SM_CMONITORS, 1},   {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768},
        {9999, 0},  // not in the table
    };
    ScreenSetting none(nullptr);
    for (const auto& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

TEST(Metrics, NonClientMetricsAgreeWithTheMetrics) {
    for (UINT size : {UINT(sizeof(NONCLIENTMETRICSW)), UINT(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth))}) {
        SCOPED_TRACE(size);
        NONCLIENTMETRICSW m;
        std::memset(&m, 0xAB, sizeof(m));
        m.cbSize = size;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0));
        EXPECT_EQ(m.cbSize, size);
        EXPECT_EQ(m.iBorderWidth, GetSystemMetrics(SM_CXBORDER));
        EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_EQ(m.iScrollHeight, GetSystemMetrics(SM_CYHSCROLL));
        EXPECT_EQ(m.iCaptionWidth, GetSystemMetrics(SM_CXSIZE));
        EXPECT_EQ(m.iCaptionHeight + GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYCAPTION));
        EXPECT_EQ(m.iSmCaptionWidth, GetSystemMetrics(SM_CXSMSIZE));
        EXPECT_EQ(m.iSmCaptionHeight + GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYSMCAPTION));
        EXPECT_EQ(m.iMenuHeight + GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYMENU));
        EXPECT_EQ(m.lfCaptionFont.lfWeight, FW_BOLD);
        EXPECT_EQ(m.lfMessageFont.lfWeight, FW_NORMAL);
        EXPECT_EQ(m.lfMessageFont.lfHeight, -11);  // 8 points at 96 dpi
        EXPECT_NE(m.lfMessageFont.lfFaceName[0], 0);
        // The older record ends before the padding, which stays the caller's.
        if (size == sizeof(m))
            EXPECT_EQ(m.iPaddedBorderWidth, 0);
        else
            EXPECT_EQ(UINT(m.iPaddedBorderWidth), 0xABABABABu);
    }
    NONCLIENTMETRICSW m{};
    m.cbSize = 200;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 200, &m, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &m, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST(Metrics, TheScreenIsTheHostSettingAndTheWorkAreaAllOfIt) {
    const struct {
        const char* setting;
        int width, height;
    } cases[] = {
        {nullptr, 1024, 768},      {"800x600", 800, 600},  {"1280 x 1024", 1280, 1024},
        {"wide", 1024, 768},       {"0x0", 1024, 768},     {"800x600x32", 1024, 768},
        {"-800x600", 1024, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        ScreenSetting setting(c.setting);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
        EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), c.height - GetSystemMetrics(SM_CYCAPTION));
        RECT work{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_EQ(work.left, 0);
        EXPECT_EQ(work.top, 0);
        EXPECT_EQ(work.right, c.width);
        EXPECT_EQ(work.bottom, c.height);
    }
}

TEST(Metrics, HighContrastIsTheHostSetting) {
    const struct {
        const char* setting;
        DWORD flags;
    } cases[] = {{nullptr, HCF_AVAILABLE}, {"0", HCF_AVAILABLE}, {"1", HCF_AVAILABLE | HCF_HIGHCONTRASTON}, {"yes", HCF_AVAILABLE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        if (c.setting)
            setenv("M714E_HIGH_CONTRAST", c.setting, 1);
        else
            unsetenv("M714E_HIGH_CONTRAST");
        HIGHCONTRASTW h{sizeof(HIGHCONTRASTW), 0xFFFF, reinterpret_cast<LPWSTR>(&h)};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof h, &h, 0));
        EXPECT_EQ(h.dwFlags, c.flags);
        EXPECT_EQ(h.lpszDefaultScheme, nullptr);
    }
    HIGHCONTRASTW wrong{sizeof(HIGHCONTRASTW) - 1, 0, nullptr};
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, 0, &wrong, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

namespace {

UINT g_settingChanges = 0;
WPARAM g_settingWhat = 0;

LRESULT CALLBACK settingWindow(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_SETTINGCHANGE) {
        ++g_settingChanges;
        g_settingWhat = w;
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

}  // namespace

TEST(Metrics, SetNonClientMetricsIsReadBackAndAnnounced) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = settingWindow;
    wc.lpszClassName = u"MetricsSettingWatcher";
    wc.hInstance = GetModuleHandleW(nullptr);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, u"Watcher", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(top, nullptr);
    g_settingChanges = 0;

    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    m.lfCaptionFont.lfHeight = -16;
    m.lfMessageFont.lfHeight = -13;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(g_settingChanges, 0u) << "announced only when asked";
    NONCLIENTMETRICSW back{};
    back.cbSize = sizeof back;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof back, &back, 0));
    EXPECT_EQ(back.lfCaptionFont.lfHeight, -16);
    EXPECT_EQ(back.lfMessageFont.lfHeight, -13);
    EXPECT_EQ(back.lfMenuFont.lfHeight, -11) << "what was not changed stays";

    m.lfCaptionFont.lfHeight = -20;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m, &m, SPIF_SENDCHANGE));
    EXPECT_EQ(g_settingChanges, 1u);
    EXPECT_EQ(g_settingWhat, WPARAM(SPI_SETNONCLIENTMETRICS));
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof back, &back, 0));
    EXPECT_EQ(back.lfCaptionFont.lfHeight, -20);

    // A record of another size changes nothing.
    NONCLIENTMETRICSW bad = m;
    bad.cbSize = 200;
    bad.lfCaptionFont.lfHeight = -30;
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, 200, &bad, SPIF_SENDCHANGE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof back, &back, 0));
    EXPECT_EQ(back.lfCaptionFont.lfHeight, -20);
    EXPECT_EQ(g_settingChanges, 1u);
    DestroyWindow(top);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}
