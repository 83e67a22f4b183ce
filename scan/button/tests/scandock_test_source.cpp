// A test-only source for scandock's session, "Scandock Test Source": two 24-bit pages from a
// loaded feeder, and, as M714E_SCANDOCK_SOURCE asks, a transfer count it answers with
// TWRC_CHECKSTATUS and then chooses as -1 with an empty feeder ("checkstatus"), a pixel type it refuses ("refuse"),
// image information it never gives ("noinfo"), a close request instead of its pages
// ("close"), or Esc and the close command posted to the application's window before its pages
// ("escape"). Every capability set is reported on the debugger output as
// "ScandockTestSource SET cap type item" in hexadecimal.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TW_IDENTITY self{};
TW_IDENTITY owner{};
int pending = 0;
bool checked = false;

std::string mode() {
    const char* m = std::getenv("M714E_SCANDOCK_SOURCE");
    return m ? m : "";
}

void fillIdentity() {
    self.Version.MajorNum = 1;
    std::strcpy(self.Version.Info, "scandock test");
    self.ProtocolMajor = 1;
    self.ProtocolMinor = 8;
    self.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(self.Manufacturer, "M714e tests");
    std::strcpy(self.ProductFamily, "M714e tests");
    std::strcpy(self.ProductName, "Scandock Test Source");
}

TW_UINT16 notify(TW_UINT16 message) {
    HMODULE manager = LoadLibraryA("TWAIN_32.DLL");
    if (!manager) return TWRC_FAILURE;
    auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
    const TW_UINT16 rc = entry ? entry(&self, &owner, DG_CONTROL, DAT_NULL, message, nullptr) : TWRC_FAILURE;
    FreeLibrary(manager);
    return rc;
}

HGLOBAL oneValue(TW_UINT16 type, TW_UINT32 item) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(h));
    one->ItemType = type;
    one->Item = item;
    GlobalUnlock(h);
    return h;
}

TW_UINT16 capability(TW_UINT16 msg, pTW_CAPABILITY cap) {
    if (msg == MSG_GET) {
        cap->ConType = TWON_ONEVALUE;
        if (cap->Cap == CAP_FEEDERLOADED) cap->hContainer = oneValue(TWTY_BOOL, mode() == "checkstatus" ? FALSE : TRUE);
        else if (cap->Cap == CAP_XFERCOUNT) cap->hContainer = oneValue(TWTY_INT16, 0xFFFF);
        else return TWRC_FAILURE;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_SET || !cap->hContainer) return TWRC_FAILURE;
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap->hContainer));
    char line[80];
    std::snprintf(line, sizeof line, "ScandockTestSource SET %04X %04X %08X\n", unsigned(cap->Cap),
                  unsigned(one->ItemType), unsigned(one->Item));
    GlobalUnlock(cap->hContainer);
    OutputDebugStringA(line);
    if (cap->Cap == ICAP_PIXELTYPE && mode() == "refuse") return TWRC_FAILURE;
    if (cap->Cap == CAP_XFERCOUNT && mode() == "checkstatus" && !checked) {
        checked = true;
        return TWRC_CHECKSTATUS;
    }
    return TWRC_SUCCESS;
}

// A 24-bit page of 16 x 8 pixels at 300 dpi, bottom-up.
HGLOBAL page() {
    constexpr int w = 16, h = 8, stride = w * 3;
    HGLOBAL g = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + stride * h);
    auto* info = static_cast<BITMAPINFOHEADER*>(GlobalLock(g));
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = w;
    info->biHeight = h;
    info->biPlanes = 1;
    info->biBitCount = 24;
    info->biXPelsPerMeter = info->biYPelsPerMeter = 11811;
    auto* rows = reinterpret_cast<BYTE*>(info + 1);
    for (int i = 0; i < stride * h; ++i) rows[i] = BYTE(i * 7);
    GlobalUnlock(g);
    return g;
}

}  // namespace

extern "C" __declspec(dllexport) TW_UINT16 WINAPI DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                                                           TW_UINT16 MSG, TW_MEMREF pData) {
    if (self.ProductName[0] == 0) fillIdentity();
    if (DAT == DAT_IDENTITY) {
        if (MSG == MSG_GET) *static_cast<pTW_IDENTITY>(pData) = self;
        if (MSG == MSG_OPENDS) {
            owner = *pOrigin;
            self = *static_cast<pTW_IDENTITY>(pData);
            checked = false;
        }
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_STATUS) {
        *static_cast<pTW_STATUS>(pData) = TW_STATUS{TWCC_SUCCESS, 0};
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_CAPABILITY) return capability(MSG, static_cast<pTW_CAPABILITY>(pData));
    if (DAT == DAT_USERINTERFACE) {
        if (MSG == MSG_ENABLEDS) {
            pending = 2;
            // A user's Esc and close command reach the application's window before the pages.
            if (mode() == "escape") {
                const HWND parent = static_cast<HWND>(static_cast<pTW_USERINTERFACE>(pData)->hParent);
                PostMessageW(parent, WM_COMMAND, IDCANCEL, 0);
                PostMessageW(parent, WM_CLOSE, 0, 0);
            }
            return notify(mode() == "close" ? MSG_CLOSEDSREQ : MSG_XFERREADY);
        }
        return TWRC_SUCCESS;
    }
    if (DAT == DAT_EVENT) {
        static_cast<pTW_EVENT>(pData)->TWMessage = MSG_NULL;
        return TWRC_NOTDSEVENT;
    }
    if (DG == DG_IMAGE && DAT == DAT_IMAGEINFO) {
        if (mode() == "noinfo") return TWRC_FAILURE;
        auto* info = static_cast<pTW_IMAGEINFO>(pData);
        *info = TW_IMAGEINFO{};
        info->ImageWidth = 16;
        info->ImageLength = 8;
        info->SamplesPerPixel = 3;
        info->BitsPerPixel = 24;
        return TWRC_SUCCESS;
    }
    if (DG == DG_IMAGE && DAT == DAT_IMAGENATIVEXFER) {
        *static_cast<HGLOBAL*>(pData) = page();
        return TWRC_XFERDONE;
    }
    if (DAT == DAT_PENDINGXFERS) {
        auto* p = static_cast<pTW_PENDINGXFERS>(pData);
        pending = MSG == MSG_RESET ? 0 : pending > 0 ? pending - 1 : 0;
        p->Count = TW_UINT16(pending);
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}
