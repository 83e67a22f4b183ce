// The search wizard and its pages.
#include "adc_wizard.h"

#include "adc_worker.h"
#include "wtext.h"

#include <wingdi.h>

#include <cstring>

namespace adc {

namespace {

constexpr UINT kMethodPage = 3002;
constexpr UINT kFoundPage = 3003;
constexpr UINT kAddressPage = 3004;
constexpr UINT kDetailsDialog = 3101;
constexpr UINT kWizardIcon = 2001;

enum : int {
    kIdTitle = 2103,
    kIdDetailsButton = 3201,
    kIdBroadcastRadio = 3202,
    kIdAddressRadio = 3203,
    kIdFoundList = 3401,
};

constexpr int kTitlePoints = 9;
constexpr int kFoundTabStop = 60;  // dialog units: where the host name starts
const char kEveryHost[] = "255.255.255.255";
const char kEveryIpxNode[] = "00000000:FFFFFFFFFFFF";
constexpr size_t kMaxBroadcast = 30;


INT_PTR answer(HWND dlg, LRESULT value) {
    SetWindowLongPtrW(dlg, DWLP_MSGRESULT, value);
    return TRUE;
}

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// The bold title font of the pages: the system's message font in "MS Shell Dlg" at 9 points.
HFONT makeTitleFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) font = metrics.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    font.lfHeight = -MulDiv(kTitlePoints, dpi, 72);
    font.lfWeight = FW_BOLD;
    const WCHAR face[] = WTEXT("MS Shell Dlg");
    static_assert(sizeof face <= sizeof font.lfFaceName, "the face fits");
    std::memcpy(font.lfFaceName, face, sizeof face);
    return CreateFontIndirectW(&font);
}

// --- 3002: how the printer is found ---

class SearchMethodPage;

// 3101: the search's protocol and broadcast address.
class SearchDetailsDialog final : public AdcDialog {
public:
    explicit SearchDetailsDialog(SearchMethodPage& page) : page_(page) {}

protected:
    BOOL onInitDialog() override;
    void onCommand(int id, HWND control, UINT code) override;

private:
    void enableFields();
    SearchMethodPage& page_;
};

class SearchMethodPage final : public AdcWizardPage {
public:
    explicit SearchMethodPage(AdcWizard& wizard)
        : AdcWizardPage(wizard, kMethodPage, PageKind::First, 0, kFoundPage),
          protocol(wizard.tcpIp ? kProtocolTcpIp : kProtocolIpx), communitySet_(wizard.device.communitySet) {
        copyText(broadcast, kEveryHost, kMaxBroadcast);
    }

    LONG protocol;
    bool useBroadcast = false;
    char broadcast[kMaxBroadcast + 1] = {};
    IpAddressFields broadcastFields;  // of dialog 3101
    const AdcWizard& wizard() const { return wizard_; }

protected:
    BOOL onInitDialog() override {
        community_.initialise(window_, wizard_.device.community);
        if (!communitySet_)
            for (int id : {kIdCommunity, kIdCommunityHint, kIdCommunityLabel}) ShowWindow(GetDlgItem(window_, id), SW_HIDE);
        CheckRadioButton(window_, kIdBroadcastRadio, kIdAddressRadio, kIdBroadcastRadio);
        return TRUE;
    }
    void onCommand(int id, HWND, UINT code) override {
        if (code == EN_CHANGE) {
            community_.onChange(id);
            return;
        }
        if (code != BN_CLICKED) return;
        if (id == kIdBroadcastRadio || id == kIdAddressRadio) {
            CheckRadioButton(window_, kIdBroadcastRadio, kIdAddressRadio, id);
            next_ = id == kIdBroadcastRadio ? kFoundPage : kAddressPage;
        }
        if (id == kIdDetailsButton) {
            SearchDetailsDialog details(*this);
            details.run(wizard_.device.resources(), kDetailsDialog, window_);
        }
    }
    LRESULT onNext() override {
        if (communitySet_) {
            char text[kMaxCommunity + 1];
            if (!community_.read(text, sizeof text)) {
                community_.restore();
                wizard_.device.resources().warningBox(window_, kMsgBadCommunity);
                SetFocus(GetDlgItem(window_, kIdCommunity));
                return -1;
            }
            copyText(wizard_.device.community, text, kMaxCommunity);
        }
        return AdcWizardPage::onNext();
    }

private:
    CommunityField community_;
    const BYTE communitySet_;
};

BOOL SearchDetailsDialog::onInitDialog() {
    CheckRadioButton(window_, kIdTcpIpRadio, kIdIpxRadio, page_.protocol == kProtocolTcpIp ? kIdTcpIpRadio : kIdIpxRadio);
    CheckDlgButton(window_, kIdBroadcastCheck, page_.useBroadcast ? BST_CHECKED : BST_UNCHECKED);
    page_.broadcastFields.initialise(window_, page_.broadcast);
    EnableWindow(GetDlgItem(window_, kIdTcpIpRadio), page_.wizard().tcpIp);
    EnableWindow(GetDlgItem(window_, kIdIpxRadio), page_.wizard().ipx);
    enableFields();
    return TRUE;
}

void SearchDetailsDialog::enableFields() {
    const bool ip = checked(window_, kIdTcpIpRadio);
    EnableWindow(GetDlgItem(window_, kIdBroadcastCheck), ip);
    page_.broadcastFields.enable(ip && checked(window_, kIdBroadcastCheck));
}

void SearchDetailsDialog::onCommand(int id, HWND, UINT code) {
    if (code == EN_CHANGE) {
        page_.broadcastFields.onChange(id);
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case kIdTcpIpRadio:
    case kIdIpxRadio: CheckRadioButton(window_, kIdTcpIpRadio, kIdIpxRadio, id); enableFields(); return;
    case kIdBroadcastCheck: enableFields(); return;
    case IDOK: {
        page_.protocol = checked(window_, kIdTcpIpRadio) ? kProtocolTcpIp : kProtocolIpx;
        char address[16];
        if (page_.broadcastFields.read(address, sizeof address)) copyText(page_.broadcast, address, kMaxBroadcast);
        page_.useBroadcast = checked(window_, kIdBroadcastCheck);
        EndDialog(window_, IDOK);
        return;
    }
    case IDCANCEL: EndDialog(window_, IDCANCEL); return;
    default: return;
    }
}

// --- 3003: the printers found ---

class FoundPrinterPage final : public AdcWizardPage {
public:
    FoundPrinterPage(AdcWizard& wizard, SearchMethodPage& method)
        : AdcWizardPage(wizard, kFoundPage, PageKind::Last, kMethodPage, 0), method_(method) {}

protected:
    LRESULT onSetActive() override {
        HWND list = GetDlgItem(window_, kIdFoundList);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        INT stop = kFoundTabStop;
        SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
        const char* address = method_.protocol != kProtocolTcpIp ? kEveryIpxNode
                              : method_.useBroadcast            ? method_.broadcast
                                                                : kEveryHost;
        // A search that finds nothing, fails or is given up takes the user back to the method.
        if (!searchUnderDialog(wizard_.device, window_, list, address, method_.protocol))
            return pageAnswer(kMethodPage);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        return AdcWizardPage::onSetActive();
    }
    bool onFinish() override {
        HWND list = GetDlgItem(window_, kIdFoundList);
        const LRESULT chosen = SendMessageW(list, LB_GETCURSEL, 0, 0);
        const LRESULT protocol = chosen >= 0 ? SendMessageW(list, LB_GETITEMDATA, WPARAM(chosen), 0) : 0;
        const LRESULT length = chosen >= 0 ? SendMessageW(list, LB_GETTEXTLEN, WPARAM(chosen), 0) : -1;
        constexpr int kMaxEntry = 300;
        if (chosen < 0 || protocol <= 0 || length < 0 || length >= kMaxEntry) {
            wizard_.device.resources().warningBox(window_, kMsgNoPrinterChosen);
            return false;
        }
        WCHAR entry[kMaxEntry] = {};
        SendMessageW(list, LB_GETTEXT, WPARAM(chosen), reinterpret_cast<LPARAM>(entry));
        char text[kMaxEntry * 2] = {};
        WideCharToMultiByte(CP_ACP, 0, entry, -1, text, int(sizeof text), nullptr, nullptr);
        if (char* tab = std::strchr(text, '\t')) *tab = '\0';
        return readUnderDialog(wizard_.device, window_, text, LONG(protocol), kMsgReadSelectedFailed);
    }

private:
    SearchMethodPage& method_;
};

// --- 3004: an address typed by the user ---

class SpecifyAddressPage final : public AdcWizardPage {
public:
    explicit SpecifyAddressPage(AdcWizard& wizard)
        : AdcWizardPage(wizard, kAddressPage, PageKind::Last, kMethodPage, 0),
          protocol_(wizard.tcpIp ? kProtocolTcpIp : kProtocolIpx) {}

protected:
    BOOL onInitDialog() override {
        ip_.initialise(window_, "");
        ipx_.initialise(window_, "");
        EnableWindow(GetDlgItem(window_, kIdTcpIpRadio), wizard_.tcpIp);
        EnableWindow(GetDlgItem(window_, kIdIpxRadio), wizard_.ipx);
        CheckRadioButton(window_, kIdTcpIpRadio, kIdIpxRadio, protocol_ == kProtocolTcpIp ? kIdTcpIpRadio : kIdIpxRadio);
        enableFields();
        return TRUE;
    }
    void onCommand(int id, HWND, UINT code) override {
        if (code == EN_CHANGE) {
            if (!ip_.onChange(id)) ipx_.onChange(id);
            return;
        }
        if (code == BN_CLICKED && (id == kIdTcpIpRadio || id == kIdIpxRadio)) {
            CheckRadioButton(window_, kIdTcpIpRadio, kIdIpxRadio, id);
            protocol_ = id == kIdTcpIpRadio ? kProtocolTcpIp : kProtocolIpx;
            enableFields();
        }
    }
    bool onFinish() override {
        char address[kMaxAddress + 1] = {};
        const bool whole = protocol_ == kProtocolTcpIp ? ip_.read(address, sizeof address)
                                                       : ipx_.read(address, sizeof address);
        if (!whole) {
            wizard_.device.resources().warningBox(window_, kMsgBadAddress);
            postTab();
            return false;
        }
        if (readUnderDialog(wizard_.device, window_, address, protocol_, kMsgReadAddressFailed)) return true;
        postTab();
        return false;
    }

private:
    void enableFields() {
        ip_.enable(protocol_ == kProtocolTcpIp && wizard_.tcpIp);
        ipx_.enable(protocol_ != kProtocolTcpIp && wizard_.ipx);
    }
    LONG protocol_;
    IpAddressFields ip_;
    IpxAddressFields ipx_;
};

}  // namespace

// --- AdcWizardPage ---

namespace {
// A page's WM_INITDIALOG carries its sheet record, whose lParam is the page.
INT_PTR CALLBACK pageProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) lp = reinterpret_cast<const PROPSHEETPAGEW*>(lp)->lParam;
    return AdcDialog::dialogProc(dlg, msg, wp, lp);
}
}  // namespace

AdcWizardPage::AdcWizardPage(AdcWizard& wizard, UINT id, PageKind kind, UINT back, UINT next)
    : wizard_(wizard), id_(id), kind_(kind), back_(back), next_(next) {}

AdcWizardPage::~AdcWizardPage() {
    if (template_) HeapFree(module().heap, 0, template_);
}

HPROPSHEETPAGE AdcWizardPage::create() {
    DWORD size = 0;
    LPCDLGTEMPLATEW found = wizard_.device.resources().dialogTemplate(id_, &size);
    if (!found || !size) return nullptr;
    // The page's own copy in the device's language, for as long as the page lives.
    template_ = static_cast<LPDLGTEMPLATEW>(HeapAlloc(module().heap, 0, size));
    if (!template_) return nullptr;
    std::memcpy(template_, found, size);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = wizard_.device.resources().module();
    page.pResource = template_;
    page.pfnDlgProc = pageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return CreatePropertySheetPageW(&page);
}

INT_PTR AdcWizardPage::onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        window_ = dlg;
        SendMessageW(GetDlgItem(dlg, kIdTitle), WM_SETFONT, reinterpret_cast<WPARAM>(wizard_.titleFont()), TRUE);
    }
    return AdcDialog::onMessage(dlg, msg, wp, lp);
}

INT_PTR AdcWizardPage::onNotify(const NMHDR* hdr) {
    switch (hdr->code) {
    case PSN_SETACTIVE: return answer(window_, onSetActive());
    case PSN_WIZNEXT: return answer(window_, onNext());
    case PSN_WIZBACK: return answer(window_, onBack());
    case PSN_WIZFINISH: return answer(window_, onFinish() ? FALSE : TRUE);
    default: return FALSE;
    }
}

LRESULT AdcWizardPage::onSetActive() {
    // A wizard shows the caption of the page it is on.
    WCHAR caption[128] = {};
    if (GetWindowTextW(window_, caption, 128) > 0) SetWindowTextW(sheet(), caption);
    const DWORD buttons = kind_ == PageKind::First    ? PSWIZB_NEXT
                          : kind_ == PageKind::Middle ? PSWIZB_BACK | PSWIZB_NEXT
                                                      : PSWIZB_BACK | PSWIZB_FINISH;
    PostMessageW(sheet(), PSM_SETWIZBUTTONS, 0, LPARAM(buttons));
    return 0;
}

LRESULT AdcWizardPage::onNext() { return pageAnswer(next_); }
LRESULT AdcWizardPage::onBack() { return pageAnswer(back_); }

LRESULT AdcWizardPage::pageAnswer(UINT id) const {
    AdcWizardPage* page = wizard_.page(id);
    return page ? reinterpret_cast<LRESULT>(page->dialogTemplate()) : -1;
}

void AdcWizardPage::postTab() const {
    PostMessageW(sheet(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(sheet(), WM_KEYUP, VK_TAB, 0xC0000001);
}

// --- AdcWizard ---

AdcWizard::AdcWizard(AdcDevice& d, HWND parent)
    : device(d), tcpIp(d.options().transportAvailable(kProtocolTcpIp) != 0),
      ipx(d.mode != 2 && d.options().transportAvailable(kProtocolIpx) != 0), parent_(parent) {}

AdcWizard::~AdcWizard() {
    for (int i = 0; i < count_; ++i) {
        if (handles_[i]) DestroyPropertySheetPage(handles_[i]);
        heapDelete(pages_[i]);
    }
    if (titleFont_) DeleteObject(titleFont_);
}

AdcWizardPage* AdcWizard::page(UINT id) const {
    for (int i = 0; i < count_; ++i)
        if (pages_[i]->id() == id) return pages_[i];
    return nullptr;
}

bool AdcWizard::addPage(AdcWizardPage* page) {
    if (!page) return false;
    HPROPSHEETPAGE handle = count_ < kMaxPages ? page->create() : nullptr;
    if (!handle) {
        heapDelete(page);
        return false;
    }
    pages_[count_] = page;
    handles_[count_++] = handle;
    return true;
}

bool AdcWizard::run() {
    SearchMethodPage* method = heapNew<SearchMethodPage>(*this);
    const bool built = addPage(method) && addPage(heapNew<FoundPrinterPage>(*this, *method)) &&
                       addPage(heapNew<SpecifyAddressPage>(*this));
    if (!built) {
        device.error(parent_, kMsgNoMemory);
        return false;
    }
    titleFont_ = makeTitleFont();
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_USEICONID;
    header.hwndParent = parent_;
    header.hInstance = device.resources().module();
    header.pszIcon = MAKEINTRESOURCEW(kWizardIcon);
    header.nPages = UINT(count_);
    header.nStartPage = 0;
    header.phpage = handles_;
    const INT_PTR ended = PropertySheetW(&header);
    // The sheet destroys the pages it was given, whether it ran or not.
    for (int i = 0; i < count_; ++i) handles_[i] = nullptr;
    return ended >= 0;
}

}  // namespace adc
