// Property-sheet page records: the caller's PROPSHEETPAGEW kept whole (with whatever it carries
// after the fields), its template read once, and the page callback told of the record's life.
// Only records made here are followed; any other handle is refused.
#include <windows.h>
#include <winuser.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "property_sheet.h"
#include "win/resource.h"

namespace {

using namespace plat::ui::detail;

// Page records alive, so that a stale or foreign handle is refused rather than followed.
std::mutex& pagesLock() {
    static std::mutex l;
    return l;
}
std::set<HPROPSHEETPAGE>& livePages() {
    static auto* s = new std::set<HPROPSHEETPAGE>;
    return *s;
}

bool readPageTemplate(const PROPSHEETPAGEW& p, DialogShape& shape, WORD& templateId) {
    if (p.dwFlags & PSP_DLGINDIRECT) {
        if (!p.pResource || !readDialogTemplate(reinterpret_cast<const BYTE*>(p.pResource), SIZE_MAX, shape)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        return true;
    }
    if (!p.pszTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HRSRC res = FindResourceW(p.hInstance, p.pszTemplate, RT_DIALOG);
    if (!res) return false;  // FindResourceW said why
    HGLOBAL data = LoadResource(p.hInstance, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes || !readDialogTemplate(static_cast<const BYTE*>(bytes), SizeofResource(p.hInstance, res), shape)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    if (IS_INTRESOURCE(p.pszTemplate)) templateId = WORD(reinterpret_cast<ULONG_PTR>(p.pszTemplate));
    return true;
}

void callPageCallback(HPROPSHEETPAGE page, UINT why) {
    PROPSHEETPAGEW* rec = page->psp();
    if ((rec->dwFlags & PSP_USECALLBACK) && rec->pfnCallback) (void)rec->pfnCallback(nullptr, why, rec);  // unused answer
}

}  // namespace

namespace plat::ui::detail {

std::u16string textOrString(HINSTANCE module, LPCWSTR textOrId) {
    if (!textOrId) return {};
    if (!IS_INTRESOURCE(textOrId)) return textOrId;
    WCHAR buffer[512];
    const int n = LoadStringW(module, UINT(reinterpret_cast<ULONG_PTR>(textOrId)), buffer, 512);
    return std::u16string(buffer, size_t(n > 0 ? n : 0));
}

void releasePage(HPROPSHEETPAGE page) {
    {
        std::lock_guard<std::mutex> hold(pagesLock());
        livePages().erase(page);
    }
    if (page->window && IsWindow(page->window)) (void)DestroyWindow(page->window);  // its thread: it goes
    callPageCallback(page, PSPCB_RELEASE);
    delete page;
}

bool claimPage(HPROPSHEETPAGE page) {
    std::lock_guard<std::mutex> hold(pagesLock());
    if (!page || !livePages().count(page) || page->ownedBySheet) return false;
    page->ownedBySheet = true;
    return true;
}

}  // namespace plat::ui::detail

extern "C" HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW p) {
    if (!p || p->dwSize < PROPSHEETPAGEW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = std::make_unique<_PSP>();
    page->record.assign((std::max<size_t>(p->dwSize, sizeof(PROPSHEETPAGEW)) + 7) / 8, 0);
    std::memcpy(page->record.data(), p, p->dwSize);
    PROPSHEETPAGEW* rec = page->psp();
    if (!readPageTemplate(*rec, page->shape, page->templateId)) return nullptr;  // the error is set
    page->title = (rec->dwFlags & PSP_USETITLE) ? textOrString(rec->hInstance, rec->pszTitle) : page->shape.title;
    HPROPSHEETPAGE h = page.release();
    {
        std::lock_guard<std::mutex> hold(pagesLock());
        livePages().insert(h);
    }
    callPageCallback(h, PSPCB_ADDREF);
    return h;
}

extern "C" BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
    {
        std::lock_guard<std::mutex> hold(pagesLock());
        // A page a sheet holds is the sheet's to destroy.
        if (!hPage || !livePages().count(hPage) || hPage->ownedBySheet) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    releasePage(hPage);
    return TRUE;
}

