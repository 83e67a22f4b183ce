// m714e-twain: a plain application of the image acquisition protocol (version 1.8) that drives
// the machine's sources as a person's program would: TWAIN_32 loaded by name, a hidden window of
// its own whose message loop passes every message through MSG_PROCESSEVENT while a source is
// enabled, and the protocol's states walked up and back down.
//   m714e-twain list               the sources' identities
//   m714e-twain caps [source]      every capability the source supports: container, current and
//                                  default values
//   m714e-twain states [source]    states 1 to 5 without the source's dialog and back, each
//                                  triplet with its return and condition codes
//   m714e-twain scan --native|--memory|--file [--glass|--feeder] [--size PAPER]
//                    [--pixel bw|gray|rgb] [--dpi N] [--count N] [--progress PNG] [--answer A,B...]
//                    [--ui [--ui-png DIR] [--ui-unit in|cm|mm|pc|pt|px] [--ui-drag X1,Y1,X2,Y2]
//                          [--ui-scans N]] OUT
//                                  pages through the transfer without the source's dialog, each
//                                  as a BMP file: OUT for the first, OUT's name with -2, -3...
//                                  before its extension for the next; --size asks for a paper
//                                  (none, a4, b5, letter, legal, a5, b6, executive) as an
//                                  application's page size; every state change, each
//                                  page's image information and layout, the memory strips'
//                                  progress and every message box the source shows printed
//                                  (answered with OK three times, then Cancel, or with the
//                                  --answer list of ok, cancel, retry, yes, no, abort, ignore,
//                                  then Cancel); --progress shows the source's progress window
//                                  and draws it as a PNG after the first page's first strip
//                                  (the one moment an application holds while it is open:
//                                  memory transfers); --ui shows the source's dialog and presses
//                                  Preview, then Scan, as a user would, and Close after the last
//                                  page, with --ui-png DIR leaving the dialog's pictures there
//                                  (dialog.png, preview.png, scanned.png) for a person to see;
//                                  --ui-unit chooses the dialog's unit first, as a user would;
//                                  --ui-drag drags on the preview after Preview from one point to
//                                  another, each in percent of its client area (dragged.png), and
//                                  --ui-scans N presses Scan again after each transfer, N in all,
//                                  the pages numbered on; the preview's place in the pictures and
//                                  its ruler's size are printed; run by m714e-ui, the dialog is the
//                                  driver's to work, and the pages are those its Scan presses give
// Exit status: 0 done, 1 a protocol failure (the triplet and its condition code on standard
// error), 2 a command line it does not know. The scanner's source is laid out on the host root
// ($M714E_HOST_ROOT) first, as its installer would.
#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <wingdi.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "plat_ui.h"
#include "plat_ui_driver.h"
#include "plat_ui_testing.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

constexpr const char kDefaultSource[] = "Corvane M714e Scanner";

constexpr const char kUsage[] =
    "usage: m714e-twain list\n"
    "       m714e-twain caps [source]\n"
    "       m714e-twain states [source]\n"
    "       m714e-twain scan --native|--memory|--file [--glass|--feeder] [--size PAPER] [--pixel bw|gray|rgb]"
    " [--dpi N] [--count N] [--progress PNG] [--answer A,B...]\n"
    "                    [--ui [--ui-png DIR] [--ui-unit in|cm|mm|pc|pt|px] [--ui-drag X1,Y1,X2,Y2] [--ui-scans N]] OUT\n"
    "       m714e-twain menu-settings NAME=VALUE...\n"
    "       m714e-twain --help\n"
    "--size asks for a paper: none, a4, b5, letter, legal, a5, b6 or executive.\n"
    "menu-settings writes the scan button's choices as a user's settings would: \"Scan type\",\n"
    "\"Color mode\", \"Resolution\", \"Paper size\" and \"Open application\" take a 32-bit number,\n"
    "\"Output folder\" a folder of at most 259 characters; nothing is written unless every one is.\n";

struct Name {
    unsigned code;
    const char* text;
};

const Name kDats[] = {{DAT_NULL, "DAT_NULL"},         {DAT_CAPABILITY, "DAT_CAPABILITY"}, {DAT_EVENT, "DAT_EVENT"},
                      {DAT_IDENTITY, "DAT_IDENTITY"}, {DAT_PARENT, "DAT_PARENT"},
                      {DAT_PENDINGXFERS, "DAT_PENDINGXFERS"}, {DAT_SETUPMEMXFER, "DAT_SETUPMEMXFER"},
                      {DAT_SETUPFILEXFER, "DAT_SETUPFILEXFER"}, {DAT_STATUS, "DAT_STATUS"},
                      {DAT_USERINTERFACE, "DAT_USERINTERFACE"}, {DAT_IMAGEINFO, "DAT_IMAGEINFO"},
                      {DAT_IMAGELAYOUT, "DAT_IMAGELAYOUT"},
                      {DAT_IMAGENATIVEXFER, "DAT_IMAGENATIVEXFER"}, {DAT_IMAGEFILEXFER, "DAT_IMAGEFILEXFER"},
                      {DAT_IMAGEMEMXFER, "DAT_IMAGEMEMXFER"}};
const Name kMsgs[] = {{MSG_GET, "MSG_GET"},           {MSG_GETCURRENT, "MSG_GETCURRENT"},
                      {MSG_GETDEFAULT, "MSG_GETDEFAULT"}, {MSG_GETFIRST, "MSG_GETFIRST"},
                      {MSG_GETNEXT, "MSG_GETNEXT"},   {MSG_RESET, "MSG_RESET"},
                      {MSG_OPENDSM, "MSG_OPENDSM"},   {MSG_CLOSEDSM, "MSG_CLOSEDSM"},
                      {MSG_OPENDS, "MSG_OPENDS"},     {MSG_CLOSEDS, "MSG_CLOSEDS"},
                      {MSG_ENABLEDS, "MSG_ENABLEDS"}, {MSG_DISABLEDS, "MSG_DISABLEDS"},
                      {MSG_PROCESSEVENT, "MSG_PROCESSEVENT"}, {MSG_XFERREADY, "MSG_XFERREADY"},
                      {MSG_CLOSEDSREQ, "MSG_CLOSEDSREQ"}, {MSG_ENDXFER, "MSG_ENDXFER"}};
const Name kReturns[] = {{TWRC_SUCCESS, "TWRC_SUCCESS"},     {TWRC_FAILURE, "TWRC_FAILURE"},
                         {TWRC_CHECKSTATUS, "TWRC_CHECKSTATUS"}, {TWRC_CANCEL, "TWRC_CANCEL"},
                         {TWRC_DSEVENT, "TWRC_DSEVENT"},     {TWRC_NOTDSEVENT, "TWRC_NOTDSEVENT"},
                         {TWRC_XFERDONE, "TWRC_XFERDONE"},   {TWRC_ENDOFLIST, "TWRC_ENDOFLIST"}};
const Name kConditions[] = {
    {TWCC_SUCCESS, "TWCC_SUCCESS"},       {TWCC_BUMMER, "TWCC_BUMMER"},
    {TWCC_LOWMEMORY, "TWCC_LOWMEMORY"},   {TWCC_NODS, "TWCC_NODS"},
    {TWCC_MAXCONNECTIONS, "TWCC_MAXCONNECTIONS"}, {TWCC_OPERATIONERROR, "TWCC_OPERATIONERROR"},
    {TWCC_BADCAP, "TWCC_BADCAP"},         {TWCC_BADPROTOCOL, "TWCC_BADPROTOCOL"},
    {TWCC_BADVALUE, "TWCC_BADVALUE"},     {TWCC_SEQERROR, "TWCC_SEQERROR"},
    {TWCC_BADDEST, "TWCC_BADDEST"},       {TWCC_CAPUNSUPPORTED, "TWCC_CAPUNSUPPORTED"},
    {TWCC_CAPBADOPERATION, "TWCC_CAPBADOPERATION"}, {TWCC_CAPSEQERROR, "TWCC_CAPSEQERROR"}};
const Name kCaps[] = {
    {CAP_XFERCOUNT, "CAP_XFERCOUNT"},           {ICAP_COMPRESSION, "ICAP_COMPRESSION"},
    {ICAP_PIXELTYPE, "ICAP_PIXELTYPE"},         {ICAP_UNITS, "ICAP_UNITS"},
    {ICAP_XFERMECH, "ICAP_XFERMECH"},           {CAP_FEEDERENABLED, "CAP_FEEDERENABLED"},
    {CAP_FEEDERLOADED, "CAP_FEEDERLOADED"},     {CAP_SUPPORTEDCAPS, "CAP_SUPPORTEDCAPS"},
    {CAP_INDICATORS, "CAP_INDICATORS"},         {CAP_PAPERDETECTABLE, "CAP_PAPERDETECTABLE"},
    {CAP_UICONTROLLABLE, "CAP_UICONTROLLABLE"}, {CAP_DEVICEONLINE, "CAP_DEVICEONLINE"},
    {ICAP_IMAGEFILEFORMAT, "ICAP_IMAGEFILEFORMAT"}, {ICAP_PHYSICALWIDTH, "ICAP_PHYSICALWIDTH"},
    {ICAP_PHYSICALHEIGHT, "ICAP_PHYSICALHEIGHT"}, {ICAP_XNATIVERESOLUTION, "ICAP_XNATIVERESOLUTION"},
    {ICAP_YNATIVERESOLUTION, "ICAP_YNATIVERESOLUTION"}, {ICAP_XRESOLUTION, "ICAP_XRESOLUTION"},
    {ICAP_YRESOLUTION, "ICAP_YRESOLUTION"},     {ICAP_BITORDER, "ICAP_BITORDER"},
    {ICAP_PIXELFLAVOR, "ICAP_PIXELFLAVOR"},     {ICAP_PLANARCHUNKY, "ICAP_PLANARCHUNKY"},
    {ICAP_SUPPORTEDSIZES, "ICAP_SUPPORTEDSIZES"}, {ICAP_BITDEPTH, "ICAP_BITDEPTH"},
    {ICAP_BITDEPTHREDUCTION, "ICAP_BITDEPTHREDUCTION"}};
const Name kItemTypes[] = {{TWTY_INT8, "INT8"},   {TWTY_INT16, "INT16"}, {TWTY_INT32, "INT32"},
                           {TWTY_UINT8, "UINT8"}, {TWTY_UINT16, "UINT16"}, {TWTY_UINT32, "UINT32"},
                           {TWTY_BOOL, "BOOL"},   {TWTY_FIX32, "FIX32"}};
const Name kNoNames[] = {{0xFFFFFFFF, ""}};
const Name kContainers[] = {{TWON_ARRAY, "array"}, {TWON_ENUMERATION, "enumeration"},
                            {TWON_ONEVALUE, "one value"}, {TWON_RANGE, "range"}};

template <size_t N>
std::string nameOf(const Name (&table)[N], unsigned code) {
    for (const Name& n : table)
        if (n.code == code) return n.text;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

LRESULT CALLBACK windowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// One application of the protocol: its window, the source manager and at most one source.
class Application {
public:
    Application() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"M714eTwainApplication";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"m714e-twain", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        identity.Version.MajorNum = 1;
        std::strcpy(identity.Version.Info, "1.0");
        identity.ProtocolMajor = 1;
        identity.ProtocolMinor = 8;
        identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
        std::strcpy(identity.Manufacturer, "M714e suite");
        std::strcpy(identity.ProductFamily, "M714e hosts");
        std::strcpy(identity.ProductName, "m714e-twain");
    }
    ~Application() {
        if (manager) FreeLibrary(manager);
        if (window) DestroyWindow(window);
    }

    bool load() {
        manager = LoadLibraryA("TWAIN_32.DLL");
        entry = manager ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry")) : nullptr;
        return entry != nullptr;
    }
    void unload() {
        FreeLibrary(manager);
        manager = nullptr;
        entry = nullptr;
    }
    TW_UINT16 call(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry(&identity, toSource ? &source : nullptr, dg, dat, msg, data);
    }
    // The condition code of the last refusal, from the source or the source manager.
    TW_UINT16 condition(bool ofSource) {
        TW_STATUS status{};
        return call(ofSource, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS ? status.ConditionCode
                                                                                       : TW_UINT16(TWCC_BUMMER);
    }
    // A triplet that must succeed; its line after `states` (when given), or the failure's on
    // standard error.
    bool step(bool toSource, TW_UINT16 dat, TW_UINT16 msg, void* data, const char* states = nullptr,
              TW_UINT16 good = TWRC_SUCCESS) {
        const TW_UINT32 dg = dat >= DAT_IMAGEINFO ? DG_IMAGE : DG_CONTROL;
        const TW_UINT16 rc = call(toSource, dg, dat, msg, data);
        // The source keeps the condition of the triplets sent to it, the source manager its own.
        const TW_UINT16 cc = condition(toSource);
        last = rc;
        const std::string line = std::string(dg == DG_IMAGE ? "DG_IMAGE/" : "DG_CONTROL/") + nameOf(kDats, dat) +
                                 "/" + nameOf(kMsgs, msg) + " " + nameOf(kReturns, rc) + " " + nameOf(kConditions, cc);
        if (rc != good) {
            std::fprintf(stderr, "m714e-twain: %s\n", line.c_str());
            return false;
        }
        if (states) std::printf("%s %s\n", states, line.c_str());
        return true;
    }
    bool open(const char* sourceName, const char* states = nullptr) {
        if (!step(false, DAT_PARENT, MSG_OPENDSM, &window, states ? "2 -> 3" : nullptr)) return false;
        managerOpen = true;
        source = TW_IDENTITY{};
        std::strncpy(source.ProductName, sourceName, sizeof source.ProductName - 1);
        if (!step(false, DAT_IDENTITY, MSG_OPENDS, &source, states ? "3 -> 4" : nullptr)) return false;
        sourceOpen = true;
        return true;
    }
    bool close(bool trace) {
        bool ok = true;
        if (sourceOpen) ok = step(false, DAT_IDENTITY, MSG_CLOSEDS, &source, trace ? "4 -> 3" : nullptr) && ok;
        sourceOpen = false;
        if (managerOpen) ok = step(false, DAT_PARENT, MSG_CLOSEDSM, &window, trace ? "3 -> 2" : nullptr) && ok;
        managerOpen = false;
        return ok;
    }
    // The message loop while the source is enabled: every message offered to it first; the
    // notification it reports, or MSG_NULL when the queue ran dry without one.
    TW_UINT16 waitForNotification() {
        MSG msg;
        TW_UINT16 note = MSG_NULL;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (offer(msg, note)) return note;
        return MSG_NULL;
    }
    // The same loop as a program waits for its user: until the source reports a notification,
    // or the loop ends (MSG_NULL).
    TW_UINT16 waitForUser() {
        MSG msg;
        TW_UINT16 note = MSG_NULL;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            if (offer(msg, note)) return note;
        return MSG_NULL;
    }
    // A message offered to the source first, else dispatched; true with the notification the
    // source reports in it.
    bool offer(MSG& msg, TW_UINT16& note) {
        TW_EVENT event{&msg, MSG_NULL};
        if (call(true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
            note = event.TWMessage;
            return note != MSG_NULL;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return false;
    }

    HWND window = nullptr;
    HMODULE manager = nullptr;
    DSMENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    bool managerOpen = false;
    bool sourceOpen = false;
    TW_UINT16 last = TWRC_SUCCESS;  // the return code of the last step
};

int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

int failed(const char* what) {
    std::fprintf(stderr, "m714e-twain: %s\n", what);
    return 1;
}

int list(Application& app) {
    if (!app.step(false, DAT_PARENT, MSG_OPENDSM, &app.window)) return 1;
    app.managerOpen = true;
    TW_IDENTITY id{};
    TW_UINT16 rc = app.call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
    for (; rc == TWRC_SUCCESS; rc = app.call(false, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
        std::printf("%s\n  manufacturer %s\n  family %s\n  version %u.%u %s\n  protocol %u.%u\n", id.ProductName,
                    id.Manufacturer, id.ProductFamily, id.Version.MajorNum, id.Version.MinorNum, id.Version.Info,
                    id.ProtocolMajor, id.ProtocolMinor);
    if (rc != TWRC_ENDOFLIST) {
        std::fprintf(stderr, "m714e-twain: DG_CONTROL/DAT_IDENTITY/MSG_GETNEXT %s %s\n", nameOf(kReturns, rc).c_str(),
                     nameOf(kConditions, app.condition(false)).c_str());
        return 1;
    }
    return app.close(false) ? 0 : 1;
}

// One item of a container as text.
std::string item(TW_UINT16 type, const BYTE* p) {
    char text[32];
    switch (type) {
    case TWTY_INT16: {
        short v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%d", v);
        break;
    }
    case TWTY_UINT16:
    case TWTY_BOOL: {
        unsigned short v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%u", v);
        break;
    }
    case TWTY_UINT32:
    case TWTY_INT32: {
        unsigned v;
        std::memcpy(&v, p, 4);
        std::snprintf(text, sizeof text, type == TWTY_INT32 ? "%d" : "%u", v);
        break;
    }
    case TWTY_FIX32: {
        TW_FIX32 f;
        std::memcpy(&f, p, 4);
        std::snprintf(text, sizeof text, "%.4f", f.Whole + f.Frac / 65536.0);
        break;
    }
    default: std::snprintf(text, sizeof text, "(type %u)", type);
    }
    return text;
}

// The value a one value carries, read through MSG_GETCURRENT or MSG_GETDEFAULT.
std::string oneValue(Application& app, TW_UINT16 id, TW_UINT16 msg) {
    TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
    if (app.call(true, DG_CONTROL, DAT_CAPABILITY, msg, &cap) != TWRC_SUCCESS) return "-";
    std::string text = "-";
    if (cap.ConType == TWON_ONEVALUE) {
        auto* p = static_cast<const BYTE*>(GlobalLock(cap.hContainer));
        TW_UINT16 type;
        std::memcpy(&type, p, 2);
        text = item(type, p + 2);
        GlobalUnlock(cap.hContainer);
    }
    GlobalFree(cap.hContainer);
    return text;
}

int caps(Application& app, const char* sourceName) {
    if (!app.open(sourceName)) return 1;
    TW_CAPABILITY supported{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    if (app.call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &supported) != TWRC_SUCCESS ||
        supported.ConType != TWON_ARRAY) {
        std::fprintf(stderr, "m714e-twain: DG_CONTROL/DAT_CAPABILITY/MSG_GET CAP_SUPPORTEDCAPS %s\n",
                     nameOf(kConditions, app.condition(true)).c_str());
        app.close(false);
        return 1;
    }
    std::vector<TW_UINT16> ids;
    {
        auto* p = static_cast<const BYTE*>(GlobalLock(supported.hContainer));
        TW_UINT32 n;
        std::memcpy(&n, p + 2, 4);
        for (TW_UINT32 i = 0; i < n; ++i) {
            TW_UINT16 v;
            std::memcpy(&v, p + 6 + 2 * i, 2);
            ids.push_back(v);
        }
        GlobalUnlock(supported.hContainer);
        GlobalFree(supported.hContainer);
    }
    for (TW_UINT16 id : ids) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        std::string line = nameOf(kCaps, id);
        if (app.call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) {
            std::printf("%s not answered: %s\n", line.c_str(), nameOf(kConditions, app.condition(true)).c_str());
            continue;
        }
        auto* p = static_cast<const BYTE*>(GlobalLock(cap.hContainer));
        TW_UINT16 type;
        std::memcpy(&type, p, 2);
        line += " " + nameOf(kItemTypes, type) + " " + nameOf(kContainers, cap.ConType);
        if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
            TW_UINT32 n;
            std::memcpy(&n, p + 2, 4);
            const size_t at = cap.ConType == TWON_ARRAY ? 6 : 14;
            line += " [";
            for (TW_UINT32 i = 0; i < n; ++i) {
                TW_UINT16 v;
                std::memcpy(&v, p + at + 2 * i, 2);
                // Capability ids read as the standard writes them.
                line += (i ? " " : "") + (id == CAP_SUPPORTEDCAPS ? nameOf(kNoNames, v) : item(type, p + at + 2 * i));
            }
            line += "]";
        } else if (cap.ConType == TWON_RANGE) {
            line += " " + item(type, p + 2) + ".." + item(type, p + 6) + " step " + item(type, p + 10);
        }
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
        if (id != CAP_SUPPORTEDCAPS)
            line += " current " + oneValue(app, id, MSG_GETCURRENT) + " default " + oneValue(app, id, MSG_GETDEFAULT);
        std::printf("%s\n", line.c_str());
    }
    return app.close(false) ? 0 : 1;
}

int states(Application& app, const char* sourceName) {
    std::printf("1 -> 2 LoadLibrary TWAIN_32.DLL\n");
    if (!app.open(sourceName, "trace")) return app.close(false), 1;
    TW_USERINTERFACE ui{FALSE, FALSE, app.window};
    if (!app.step(true, DAT_USERINTERFACE, MSG_ENABLEDS, &ui, "4 -> 5")) return app.close(false), 1;
    const TW_UINT16 note = app.waitForNotification();
    if (note != MSG_XFERREADY) {
        std::fprintf(stderr, "m714e-twain: no MSG_XFERREADY from the source (got %s)\n", nameOf(kMsgs, note).c_str());
        app.close(false);
        return 1;
    }
    std::printf("5 -> 6 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_XFERREADY\n");
    TW_PENDINGXFERS pending{};
    if (!app.step(true, DAT_PENDINGXFERS, MSG_RESET, &pending, "6 -> 5")) return app.close(false), 1;
    if (!app.step(true, DAT_USERINTERFACE, MSG_DISABLEDS, &ui, "5 -> 4")) return app.close(false), 1;
    if (!app.close(true)) return 1;
    app.unload();
    std::printf("2 -> 1 FreeLibrary TWAIN_32.DLL\n");
    return 0;
}

// One value of a capability set as the application chooses it.
bool setCap(Application& app, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(h));
    one->ItemType = type;
    one->Item = value;
    GlobalUnlock(h);
    TW_CAPABILITY c{cap, TWON_ONEVALUE, h};
    const bool ok = app.step(true, DAT_CAPABILITY, MSG_SET, &c);
    GlobalFree(h);
    return ok;
}

struct ScanOptions {
    TW_UINT16 mechanism = TWSX_NATIVE;
    bool feeder = false;
    int size = -1;  // the paper asked for (ICAP_SUPPORTEDSIZES), or none
    TW_UINT16 pixelType = TWPT_RGB;
    int dpi = 0;
    int count = 0;
    std::string progress;  // where the progress window is drawn, or nothing
    std::vector<int> answers{IDOK, IDOK, IDOK};
    bool ui = false;     // the source's dialog, pressed as a user would
    std::string uiPng;   // where the dialog's pictures go, or nothing
    int uiUnit = -1;          // the units box's entry to choose, or none
    std::vector<int> uiDrag;  // from and to on the preview, percent of its client area
    int uiScans = 1;          // Scan presses, one per transfer
    std::string out;
};

// The --ui-drag list: four whole percentages from 0 to 100 separated by commas.
bool parseDrag(const std::string& list, std::vector<int>& drag) {
    drag.clear();
    size_t at = 0;
    while (at <= list.size() && drag.size() < 4) {
        char* end = nullptr;
        const long v = std::strtol(list.c_str() + at, &end, 10);
        const size_t used = size_t(end - list.c_str());
        if (used == at || v < 0 || v > 100 || (used < list.size() && list[used] != ',')) return false;
        drag.push_back(int(v));
        at = used + 1;
    }
    return drag.size() == 4 && at == list.size() + 1;
}

// The --answer list: button names separated by commas; false for a name it does not know.
bool parseAnswers(const std::string& list, std::vector<int>& answers) {
    static const Name kButtons[] = {{IDOK, "ok"},   {IDCANCEL, "cancel"}, {IDRETRY, "retry"}, {IDYES, "yes"},
                                    {IDNO, "no"},   {IDABORT, "abort"},   {IDIGNORE, "ignore"}};
    answers.clear();
    size_t at = 0;
    do {
        const size_t comma = list.find(',', at);
        const std::string word = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const Name* found = nullptr;
        for (const Name& b : kButtons)
            if (word == b.text) found = &b;
        if (!found) return false;
        answers.push_back(int(found->code));
        at = comma == std::string::npos ? list.size() + 1 : comma + 1;
    } while (at <= list.size());
    return true;
}

bool parseScan(int argc, char** argv, ScanOptions& o) {
    bool mechanism = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--native" || a == "--memory" || a == "--file") {
            o.mechanism = a == "--native" ? TWSX_NATIVE : a == "--memory" ? TWSX_MEMORY : TWSX_FILE;
            mechanism = true;
        } else if (a == "--glass" || a == "--feeder") {
            o.feeder = a == "--feeder";
        } else if (a == "--size" && hasValue) {
            // The source's page sizes by their codes.
            static const Name kSizes[] = {{0, "none"}, {1, "a4"},   {2, "b5"},  {3, "letter"},
                                          {4, "legal"}, {5, "a5"}, {7, "b6"}, {10, "executive"}};
            const std::string v = argv[++i];
            o.size = -1;
            for (const Name& n : kSizes)
                if (v == n.text) o.size = int(n.code);
            if (o.size < 0) return false;
        } else if (a == "--pixel" && hasValue) {
            const std::string v = argv[++i];
            if (v == "bw") o.pixelType = TWPT_BW;
            else if (v == "gray") o.pixelType = TWPT_GRAY;
            else if (v == "rgb") o.pixelType = TWPT_RGB;
            else return false;
        } else if ((a == "--dpi" || a == "--count") && hasValue) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 1 || v > 32767) return false;
            (a == "--dpi" ? o.dpi : o.count) = int(v);
        } else if (a == "--progress" && hasValue) {
            o.progress = argv[++i];
        } else if (a == "--answer" && hasValue) {
            if (!parseAnswers(argv[++i], o.answers)) return false;
        } else if (a == "--ui") {
            o.ui = true;
        } else if (a == "--ui-png" && hasValue) {
            o.uiPng = argv[++i];
        } else if (a == "--ui-unit" && hasValue) {
            // The units box's entries in its own order.
            static const char* const kUnits[] = {"in", "cm", "mm", "px", "pc", "pt"};
            const std::string v = argv[++i];
            o.uiUnit = -1;
            for (int n = 0; n < 6; ++n)
                if (v == kUnits[n]) o.uiUnit = n;
            if (o.uiUnit < 0) return false;
        } else if (a == "--ui-drag" && hasValue) {
            if (!parseDrag(argv[++i], o.uiDrag)) return false;
        } else if (a == "--ui-scans" && hasValue) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 1 || v > 100) return false;
            o.uiScans = int(v);
        } else if (a.rfind("--", 0) != 0 && o.out.empty()) {
            o.out = a;
        } else {
            return false;
        }
    }
    return mechanism && !o.out.empty() &&
           (o.ui || (o.uiPng.empty() && o.uiDrag.empty() && o.uiScans == 1 && o.uiUnit < 0));
}

// Page n's file: OUT itself for the first, OUT's name with -n before its extension after it.
std::string pageFile(const std::string& out, int page) {
    if (page == 1) return out;
    const size_t slash = out.find_last_of('/'), dot = out.find_last_of('.');
    const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : out.size();
    return out.substr(0, at) + "-" + std::to_string(page) + out.substr(at);
}

// A bitmap's bytes (header, palette, rows) as a BMP file with a file header of its own.
bool writeBmp(const std::string& path, const BYTE* dib, DWORD headerBytes, DWORD imageBytes) {
    BITMAPFILEHEADER f{0x4D42, DWORD(sizeof f) + headerBytes + imageBytes, 0, 0, DWORD(sizeof f) + headerBytes};
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(&f), sizeof f);
    o.write(reinterpret_cast<const char*>(dib), std::streamsize(headerBytes + imageBytes));
    return bool(o);
}

// The native transfer's page: the bitmap the source hands over, then freed.
bool nativePage(Application& app, const std::string& path) {
    TW_HANDLE bitmap = nullptr;
    if (!app.step(true, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap, "6 -> 7", TWRC_XFERDONE)) return false;
    const auto* dib = static_cast<const BYTE*>(GlobalLock(bitmap));
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const bool ok = writeBmp(path, dib, DWORD(sizeof h + h.biClrUsed * sizeof(RGBQUAD)), h.biSizeImage);
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
    return ok;
}

// The source's dialog that belongs to `owner`, found by whom it belongs to: its title is in the
// user's language.
HWND sourceDialogOf(HWND owner) {
    struct Search {
        HWND owner, found;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (GetWindow(w, GW_OWNER) != s->owner) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The source's progress window, which belongs to the application's window while the source
// shows no dialog, drawn to `png`.
void drawProgress(HWND appWindow, const std::string& png) {
    HWND window = sourceDialogOf(appWindow);
    if (window && plat::ui::renderWindowPng(window, png)) std::printf("progress window: %s\n", png.c_str());
    else std::printf("progress window: none to draw\n");
}

// The memory transfer's page: the strips joined, turned back into a bottom-up bitmap in
// bitmap order with the palette of its pixel type; the progress printed after each strip and,
// when asked, the progress window drawn after the first.
bool memoryPage(Application& app, const std::string& path, const TW_IMAGEINFO& info, const std::string& progress) {
    TW_SETUPMEMXFER setup{};
    if (!app.step(true, DAT_SETUPMEMXFER, MSG_GET, &setup)) return false;
    std::vector<BYTE> buffer(setup.Preferred), rows;
    DWORD rowBytes = 0;
    for (bool first = true;; first = false) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(buffer.size()), buffer.data()};
        const TW_UINT16 rc = app.call(true, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            app.step(true, DAT_IMAGEMEMXFER, MSG_GET, &strip);  // names the refusal
            return false;
        }
        if (first) std::printf("6 -> 7 DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET strips\n");
        rowBytes = strip.BytesPerRow;
        rows.insert(rows.end(), buffer.begin(), buffer.begin() + strip.BytesWritten);
        const TW_UINT32 done = strip.YOffset + strip.Rows;
        std::printf("progress %u of %d lines\n", unsigned(done), int(info.ImageLength));
        if (first && !progress.empty() && rc == TWRC_SUCCESS) drawProgress(app.window, progress);
        if (rc == TWRC_XFERDONE) break;
    }
    const DWORD height = rowBytes ? DWORD(rows.size() / rowBytes) : 0;
    const int entries = info.PixelType == TWPT_BW ? 2 : info.PixelType == TWPT_RGB ? 0 : 256;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD) + rows.size());
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = info.ImageWidth;
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(info.BitsPerPixel);
    h.biSizeImage = DWORD(rows.size());
    h.biXPelsPerMeter = h.biYPelsPerMeter = LONG(info.XResolution.Whole) * 10000 / 254;
    h.biClrUsed = DWORD(entries);
    std::memcpy(dib.data(), &h, sizeof h);
    for (int i = 0; i < entries; ++i) {
        const BYTE v = BYTE(entries == 2 ? i * 255 : i);
        const RGBQUAD q{v, v, v, 0};
        std::memcpy(&dib[sizeof h + i * sizeof q], &q, sizeof q);
    }
    BYTE* pixels = &dib[sizeof h + entries * sizeof(RGBQUAD)];
    for (DWORD y = 0; y < height; ++y) {
        BYTE* to = pixels + size_t(height - 1 - y) * rowBytes;
        std::memcpy(to, &rows[size_t(y) * rowBytes], rowBytes);
        if (info.PixelType == TWPT_RGB)
            for (LONG x = 0; x < info.ImageWidth; ++x) std::swap(to[3 * x], to[3 * x + 2]);
    }
    return writeBmp(path, dib.data(), DWORD(sizeof h + entries * sizeof(RGBQUAD)), DWORD(rows.size()));
}

// The file transfer's page: the source writes it where the application names.
bool filePage(Application& app, const std::string& path) {
    TW_SETUPFILEXFER setup{};
    const std::string name = plat::toUtf8(plat::windowsPath(std::filesystem::absolute(path)));
    if (name.size() >= sizeof setup.FileName) return failed("the file name is too long"), false;
    std::strcpy(setup.FileName, name.c_str());
    setup.Format = TWFF_BMP;
    if (!app.step(true, DAT_SETUPFILEXFER, MSG_SET, &setup)) return false;
    return app.step(true, DAT_IMAGEFILEXFER, MSG_GET, nullptr, "6 -> 7", TWRC_XFERDONE);
}

// The message boxes the source showed since the last look, each on a line of its own.
void printMessageBoxes() {
    for (const auto& box : plat::ui::messageBoxCalls()) {
        std::string text = plat::toUtf8(box.text);
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        std::printf("message box: %s\n", text.c_str());
    }
    plat::ui::clearMessageBoxCalls();
}

double fix32(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

// A page's description as the application reads it before the transfer.
void printImage(const TW_IMAGEINFO& info, const TW_IMAGELAYOUT& layout) {
    std::printf("image %d x %d, %d bits, %g dpi, frame %g %g %g %g inches\n", int(info.ImageWidth),
                int(info.ImageLength), int(info.BitsPerPixel), fix32(info.XResolution), fix32(layout.Frame.Left),
                fix32(layout.Frame.Top), fix32(layout.Frame.Right), fix32(layout.Frame.Bottom));
}

// The source's dialog, its buttons as a user presses them, and its pictures.
constexpr int kPreviewButton = 1033, kScanButton = 1034, kCloseButton = 1174, kRulerPlace = 1139, kUnitsBox = 1172;

bool press(HWND dialog, int button, const char* name) {
    if (!plat::ui::testing::click(GetDlgItem(dialog, button))) {
        std::fprintf(stderr, "m714e-twain: the dialog's %s cannot be pressed\n", name);
        return false;
    }
    std::printf("pressed %s\n", name);
    printMessageBoxes();
    return true;
}

void picture(HWND dialog, const std::string& folder, const char* name) {
    if (folder.empty()) return;
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (plat::ui::renderWindowPng(dialog, path)) std::printf("dialog picture: %s\n", path.c_str());
    else std::fprintf(stderr, "m714e-twain: %s could not be written\n", path.c_str());
}

// The preview's client area in the dialog's pictures and its ruler's size, and the drag a user
// makes on it; false when the dialog shows no preview.
bool dragOnPreview(HWND dialog, const std::vector<int>& drag) {
    HWND preview = plat::ui::testing::findByClass(dialog, WTEXT("PrevCtl"));
    if (!preview) {
        std::fprintf(stderr, "m714e-twain: the dialog shows no preview\n");
        return false;
    }
    RECT window{}, client{}, ruler{};
    GetWindowRect(dialog, &window);
    GetClientRect(preview, &client);
    GetClientRect(GetDlgItem(dialog, kRulerPlace), &ruler);
    POINT origin{0, 0};
    ClientToScreen(preview, &origin);
    std::printf("preview: client %ld x %ld at %ld %ld, ruler %ld x %ld\n", long(client.right), long(client.bottom),
                long(origin.x - window.left), long(origin.y - window.top), long(ruler.right), long(ruler.bottom));
    if (drag.empty()) return true;
    const POINT from{client.right * drag[0] / 100, client.bottom * drag[1] / 100};
    const POINT to{client.right * drag[2] / 100, client.bottom * drag[3] / 100};
    if (!plat::ui::testing::drag(preview, from, to)) {
        std::fprintf(stderr, "m714e-twain: the preview cannot be dragged\n");
        return false;
    }
    std::printf("dragged %ld %ld to %ld %ld\n", long(from.x), long(from.y), long(to.x), long(to.y));
    return true;
}

// One MSG_XFERREADY's pages, numbered on from `page`; false on a protocol failure. `ready` is
// the notification when the caller has waited for it itself.
bool transferPages(Application& app, const ScanOptions& o, int& page, TW_UINT16 ready = MSG_NULL) {
    if (ready != MSG_XFERREADY && app.waitForNotification() != MSG_XFERREADY) {
        std::fprintf(stderr, "m714e-twain: no MSG_XFERREADY from the source\n");
        return false;
    }
    std::printf("5 -> 6 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_XFERREADY\n");
    for (;; ++page) {
        const std::string path = pageFile(o.out, page);
        TW_IMAGEINFO info{};
        TW_IMAGELAYOUT layout{};
        if (!app.step(true, DAT_IMAGEINFO, MSG_GET, &info) || !app.step(true, DAT_IMAGELAYOUT, MSG_GET, &layout))
            return false;
        printImage(info, layout);
        const bool ok = o.mechanism == TWSX_NATIVE   ? nativePage(app, path)
                        : o.mechanism == TWSX_MEMORY ? memoryPage(app, path, info, page == 1 ? o.progress : "")
                                                     : filePage(app, path);
        printMessageBoxes();
        if (!ok) return false;
        std::printf("page %d: %s\n", page, path.c_str());
        TW_PENDINGXFERS pending{};
        const TW_UINT16 rc = app.call(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (rc != TWRC_SUCCESS) return app.step(true, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), false;
        std::printf("%s DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER TWRC_SUCCESS count %d\n",
                    pending.Count ? "7 -> 6" : "7 -> 5", int(TW_INT16(pending.Count)));
        if (pending.Count == 0) {
            ++page;
            return true;
        }
    }
}

int scan(Application& app, const ScanOptions& o) {
    // Every box the source shows is printed and answered with OK, three times; after that with
    // Cancel, so that a question OK only repeats (no paper in the feeder) cannot hold an
    // unattended run for ever.
    plat::ui::setMessageBoxAnswers(o.answers, IDCANCEL);
    std::printf("1 -> 2 LoadLibrary TWAIN_32.DLL\n");
    auto fail = [&] {
        printMessageBoxes();
        app.close(false);
        return 1;
    };
    if (!app.open(kDefaultSource, "trace")) return fail();
    if (!setCap(app, CAP_INDICATORS, TWTY_BOOL, o.progress.empty() ? FALSE : TRUE) ||
        !setCap(app, ICAP_XFERMECH, TWTY_UINT16, o.mechanism) ||
        !setCap(app, ICAP_PIXELTYPE, TWTY_UINT16, o.pixelType) ||
        (o.dpi && !setCap(app, ICAP_XRESOLUTION, TWTY_FIX32, TW_UINT32(TW_UINT16(o.dpi)))) ||
        (o.feeder && !setCap(app, CAP_FEEDERENABLED, TWTY_BOOL, TRUE)) ||
        // After the feeder, which centres the narrower papers across the bed.
        (o.size >= 0 && !setCap(app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, TW_UINT32(o.size))) ||
        (o.count && !setCap(app, CAP_XFERCOUNT, TWTY_INT16, TW_UINT32(o.count))))
        return fail();
    TW_USERINTERFACE ui{TW_BOOL(o.ui), FALSE, app.window};
    if (!app.step(true, DAT_USERINTERFACE, MSG_ENABLEDS, &ui, "4 -> 5")) return fail();
    // Driven from outside (m714e-ui), the dialog is the driver's to work, as a person's: the
    // application only waits for what the source tells it, pages until it asks to be closed.
    if (o.ui && plat::ui::driver::driven()) {
        int page = 1;
        TW_UINT16 note = MSG_NULL;
        while ((note = app.waitForUser()) == MSG_XFERREADY)
            if (!transferPages(app, o, page, note)) return fail();
        if (note != MSG_CLOSEDSREQ) {
            std::fprintf(stderr, "m714e-twain: the message loop ended before the source asked to be closed\n");
            return fail();
        }
        std::printf("5 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_CLOSEDSREQ\n");
        if (!app.step(true, DAT_USERINTERFACE, MSG_DISABLEDS, &ui, "5 -> 4")) return fail();
        if (!app.close(true)) return 1;
        app.unload();
        std::printf("2 -> 1 FreeLibrary TWAIN_32.DLL\n");
        return 0;
    }
    HWND dialog = o.ui ? sourceDialogOf(app.window) : nullptr;
    if (o.ui) {
        if (!dialog) {
            std::fprintf(stderr, "m714e-twain: the source shows no dialog\n");
            return fail();
        }
        if (o.uiUnit >= 0) {
            if (!plat::ui::testing::choose(GetDlgItem(dialog, kUnitsBox), o.uiUnit)) {
                std::fprintf(stderr, "m714e-twain: the dialog's unit cannot be chosen\n");
                return fail();
            }
            std::printf("chose unit %d\n", o.uiUnit);
        }
        picture(dialog, o.uiPng, "dialog.png");
        if (!press(dialog, kPreviewButton, "Preview")) return fail();
        picture(dialog, o.uiPng, "preview.png");
        if (!dragOnPreview(dialog, o.uiDrag)) return fail();
        if (!o.uiDrag.empty()) picture(dialog, o.uiPng, "dragged.png");
    }
    int page = 1;
    for (int pressed = 0; pressed < (o.ui ? o.uiScans : 1); ++pressed) {
        if (o.ui && !press(dialog, kScanButton, "Scan")) return fail();
        if (!transferPages(app, o, page)) return fail();
    }
    if (o.ui) {
        picture(dialog, o.uiPng, "scanned.png");
        if (!press(dialog, kCloseButton, "Close")) return fail();
        if (app.waitForNotification() != MSG_CLOSEDSREQ) {
            std::fprintf(stderr, "m714e-twain: no MSG_CLOSEDSREQ from the source\n");
            return fail();
        }
        std::printf("5 DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT TWRC_DSEVENT MSG_CLOSEDSREQ\n");
    }
    if (!app.step(true, DAT_USERINTERFACE, MSG_DISABLEDS, &ui, "5 -> 4")) return fail();
    if (!app.close(true)) return 1;
    app.unload();
    std::printf("2 -> 1 FreeLibrary TWAIN_32.DLL\n");
    return 0;
}

// The scan button's settings key under the current user, as the settings dialog keeps it.
constexpr const char kMenuSettingsKey[] = "Software\\Corvane\\M714e\\TwainDriver\\MenuSettings";
constexpr const char* kMenuNumbers[] = {"Scan type", "Color mode", "Resolution", "Paper size", "Open application"};
constexpr const char kMenuFolder[] = "Output folder";

struct MenuValue {
    std::string name;
    bool text = false;
    std::string folder;
    DWORD number = 0;
};

// NAME=VALUE into a value of its type; false with why, nothing taken.
bool parseMenuValue(const std::string& arg, MenuValue& value, std::string& why) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return why = "\"" + arg + "\" is no NAME=VALUE", false;
    value.name = arg.substr(0, eq);
    const std::string v = arg.substr(eq + 1);
    if (value.name == kMenuFolder) {
        if (v.empty() || v.size() > MAX_PATH - 1) return why = "the output folder must have 1 to 259 characters", false;
        value.text = true;
        value.folder = v;
        return true;
    }
    if (std::find_if(std::begin(kMenuNumbers), std::end(kMenuNumbers),
                     [&](const char* n) { return value.name == n; }) == std::end(kMenuNumbers))
        return why = "\"" + value.name + "\" is no menu setting", false;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end || errno || n < INT32_MIN || n > UINT32_MAX)
        return why = "\"" + v + "\" is no 32-bit number for \"" + value.name + "\"", false;
    value.number = DWORD(n);
    return true;
}

int menuSettings(int argc, char** argv) {
    std::vector<MenuValue> values;
    for (int i = 2; i < argc; ++i) {
        MenuValue value;
        std::string why;
        if (!parseMenuValue(argv[i], value, why)) {
            std::fprintf(stderr, "m714e-twain: %s; nothing was written\n", why.c_str());
            return 2;
        }
        values.push_back(value);
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kMenuSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return failed("the menu settings key could not be opened");
    int result = 0;
    for (const MenuValue& v : values) {
        const LSTATUS rc = v.text ? RegSetValueExA(key, v.name.c_str(), 0, REG_SZ,
                                                   reinterpret_cast<const BYTE*>(v.folder.c_str()), DWORD(v.folder.size() + 1))
                                  : RegSetValueExA(key, v.name.c_str(), 0, REG_DWORD,
                                                   reinterpret_cast<const BYTE*>(&v.number), sizeof v.number);
        if (rc != ERROR_SUCCESS) {
            std::fprintf(stderr, "m714e-twain: \"%s\" could not be written (error %ld)\n", v.name.c_str(), long(rc));
            result = 1;
            continue;
        }
        if (v.text) std::printf("%s = \"%s\"\n", v.name.c_str(), v.folder.c_str());
        else std::printf("%s = %lu\n", v.name.c_str(), static_cast<unsigned long>(v.number));
    }
    RegCloseKey(key);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") return usage(true);
    if (command == "menu-settings" && argc > 2) return menuSettings(argc, argv);
    ScanOptions scanOptions;
    const bool known = (command == "list" && argc == 2) || ((command == "caps" || command == "states") && argc <= 3) ||
                       (command == "scan" && parseScan(argc, argv, scanOptions));
    if (!known) return usage(false);
    if (!m714e::hosts::stageScanner()) return failed("the scanner's source could not be laid out");
    Application app;
    if (!app.load()) return failed("TWAIN_32.DLL could not be loaded");
    const char* source = argc > 2 ? argv[2] : kDefaultSource;
    if (command == "list") return list(app);
    if (command == "caps") return caps(app, source);
    if (command == "scan") return scan(app, scanOptions);
    return states(app, source);
}
