// Forms: the machine's paper forms that every printer offers. The built-in forms are numbered
// so that form n is paper size n of the device mode; forms that users add follow them in the
// order they were added and are kept in the registry store, so every process sees them.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"

namespace plat::spool {

namespace {

inline constexpr const char16_t* kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";

struct BuiltinForm {
    const char16_t* name;
    LONG width, height;  // thousandths of a millimetre
};

// Paper size n of the device mode is row n - 1. The two reserved sizes keep their numbers so
// the rows after them stay aligned.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Reserved48", 1000, 1000},
    {u"Reserved49", 1000, 1000},
    {u"Letter Extra", 241300, 304800},
    {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 304800, 457200},
    {u"A4 Extra", 235458, 322326},
    {u"Letter Transverse", 210150, 279400},
    {u"A4 Transverse", 210000, 297000},
    {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000},
    {u"Super B", 305000, 487000},
    {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000},
    {u"A5 Transverse", 148000, 210000},
    {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000},
    {u"A5 Extra", 174000, 235000},
    {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000},
    {u"A3 Transverse", 297000, 420000},
    {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
    {u"Japanese Envelope Kaku #2", 240000, 332000},
    {u"Japanese Envelope Kaku #3", 216000, 277000},
    {u"Japanese Envelope Chou #3", 120000, 235000},
    {u"Japanese Envelope Chou #4", 90000, 205000},
    {u"Letter Rotated", 279400, 215900},
    {u"A3 Rotated", 420000, 297000},
    {u"A4 Rotated", 297000, 210000},
    {u"A5 Rotated", 210000, 148000},
    {u"B4 (JIS) Rotated", 364000, 257000},
    {u"B5 (JIS) Rotated", 257000, 182000},
    {u"Japanese Postcard Rotated", 148000, 100000},
    {u"Double Japan Postcard Rotated", 148000, 200000},
    {u"A6 Rotated", 148000, 105000},
    {u"Japan Envelope Kaku #2 Rotated", 332000, 240000},
    {u"Japan Envelope Kaku #3 Rotated", 277000, 216000},
    {u"Japan Envelope Chou #3 Rotated", 235000, 120000},
    {u"Japan Envelope Chou #4 Rotated", 205000, 90000},
    {u"B6 (JIS)", 128000, 182000},
    {u"B6 (JIS) Rotated", 182000, 128000},
    {u"12x11", 304800, 279400},
    {u"Japan Envelope You #4", 105000, 235000},
    {u"Japan Envelope You #4 Rotated", 235000, 105000},
    {u"PRC 16K", 146000, 215000},
    {u"PRC 32K", 97000, 151000},
    {u"PRC 32K(Big)", 97000, 151000},
    {u"PRC Envelope #1", 102000, 165000},
    {u"PRC Envelope #2", 102000, 176000},
    {u"PRC Envelope #3", 125000, 176000},
    {u"PRC Envelope #4", 110000, 208000},
    {u"PRC Envelope #5", 110000, 220000},
    {u"PRC Envelope #6", 120000, 230000},
    {u"PRC Envelope #7", 160000, 230000},
    {u"PRC Envelope #8", 120000, 309000},
    {u"PRC Envelope #9", 229000, 324000},
    {u"PRC Envelope #10", 324000, 458000},
    {u"PRC 16K Rotated", 215000, 146000},
    {u"PRC 32K Rotated", 151000, 97000},
    {u"PRC 32K(Big) Rotated", 151000, 97000},
    {u"PRC Envelope #1 Rotated", 165000, 102000},
    {u"PRC Envelope #2 Rotated", 176000, 102000},
    {u"PRC Envelope #3 Rotated", 176000, 125000},
    {u"PRC Envelope #4 Rotated", 208000, 110000},
    {u"PRC Envelope #5 Rotated", 220000, 110000},
    {u"PRC Envelope #6 Rotated", 230000, 120000},
    {u"PRC Envelope #7 Rotated", 230000, 160000},
    {u"PRC Envelope #8 Rotated", 309000, 120000},
    {u"PRC Envelope #9 Rotated", 324000, 229000},
    {u"PRC Envelope #10 Rotated", 458000, 324000},
};

struct Form {
    DWORD flags;
    std::u16string name;
    SIZEL size;
    RECTL area;
};

// A user form's stored value: size, then imageable area; a printer's form (FORM_PRINTER, as a
// driver adds the forms of its papers) carries its flags after them.
struct StoredForm {
    LONG cx, cy, left, top, right, bottom;
};
static_assert(sizeof(StoredForm) == 24);
struct StoredFlaggedForm {
    StoredForm form;
    DWORD flags;
};
static_assert(sizeof(StoredFlaggedForm) == 28);

HKEY openForms(bool create) { return openKey(kFormsKey, create); }

std::vector<Form> userForms() {
    std::vector<Form> forms;
    HKEY key = openForms(false);
    if (!key) return forms;
    for (DWORD i = 0;; ++i) {
        WCHAR name[kMaxNameUnits + 1];
        DWORD units = kMaxNameUnits + 1, type = 0;
        StoredFlaggedForm value{};
        DWORD bytes = sizeof(value);
        LSTATUS rc = RegEnumValueW(key, i, name, &units, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // A value that is not a stored form is not one of ours; it offers nothing.
        const bool flagged = bytes == sizeof(StoredFlaggedForm) && value.flags == FORM_PRINTER;
        if (rc != ERROR_SUCCESS || type != REG_BINARY || (bytes != sizeof(StoredForm) && !flagged)) continue;
        const StoredForm& stored = value.form;
        forms.push_back(Form{flagged ? DWORD(FORM_PRINTER) : DWORD(FORM_USER), std::u16string(name, units), {stored.cx, stored.cy},
                             {stored.left, stored.top, stored.right, stored.bottom}});
    }
    RegCloseKey(key);
    return forms;
}

std::vector<Form> allForms() {
    std::vector<Form> forms;
    for (const BuiltinForm& b : kBuiltinForms)
        forms.push_back(Form{FORM_BUILTIN, b.name, {b.width, b.height}, {0, 0, b.width, b.height}});
    for (Form& f : userForms()) forms.push_back(std::move(f));
    return forms;
}

bool sameName(const std::u16string& a, LPCWSTR b) { return lstrcmpiW(a.c_str(), b) == 0; }

std::optional<Form> findForm(LPCWSTR name) {
    for (Form& f : allForms())
        if (sameName(f.name, name)) return std::move(f);
    return std::nullopt;
}

bool builtinName(LPCWSTR name) {
    for (const BuiltinForm& b : kBuiltinForms)
        if (lstrcmpiW(b.name, name) == 0) return true;
    return false;
}

bool validFormName(LPCWSTR name) { return name && name[0] && plat::wlen(name) <= kMaxNameUnits; }

// A form must have an area and keep its imageable area on the sheet.
bool validGeometry(const FORM_INFO_1W& f) {
    return f.Size.cx > 0 && f.Size.cy > 0 && f.ImageableArea.left >= 0 && f.ImageableArea.top >= 0 &&
           f.ImageableArea.left < f.ImageableArea.right && f.ImageableArea.top < f.ImageableArea.bottom &&
           f.ImageableArea.right <= f.Size.cx && f.ImageableArea.bottom <= f.Size.cy;
}

bool storeForm(const FORM_INFO_1W& f) {
    HKEY key = openForms(true);
    if (!key) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const StoredFlaggedForm value{{f.Size.cx, f.Size.cy, f.ImageableArea.left, f.ImageableArea.top, f.ImageableArea.right,
                                   f.ImageableArea.bottom},
                                  f.Flags == FORM_PRINTER ? DWORD(FORM_PRINTER) : DWORD(FORM_USER)};
    const DWORD bytes = value.flags == FORM_PRINTER ? sizeof(StoredFlaggedForm) : sizeof(StoredForm);
    LSTATUS rc = RegSetValueExW(key, f.pName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return false;
    }
    return true;
}

// Forms are the machine's, shared by every printer and user: only a handle that administers
// its printer changes them. False with the last error set otherwise.
bool administers(HANDLE handle) {
    auto printer = printerFromHandle(handle);
    if (!printer) return false;
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// Checks the level and the form record of AddFormW.
const FORM_INFO_1W* formArgument(DWORD level, LPBYTE form) {
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    auto* f = reinterpret_cast<const FORM_INFO_1W*>(form);
    if (!f || !validFormName(f->pName)) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return nullptr;
    }
    if (!validGeometry(*f)) {
        SetLastError(ERROR_INVALID_FORM_SIZE);
        return nullptr;
    }
    return f;
}

// The user form of that name: a built-in form is refused with ERROR_INVALID_PARAMETER, a bad or
// missing name with ERROR_INVALID_FORM_NAME.
std::optional<Form> userForm(LPCWSTR name) {
    if (!validFormName(name)) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return std::nullopt;
    }
    if (builtinName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    std::optional<Form> form = findForm(name);
    if (!form) SetLastError(ERROR_INVALID_FORM_NAME);
    return form;
}

}  // namespace

}  // namespace plat::spool

using namespace plat::spool;

extern "C" {

WINBASEAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
    if (!printerFromHandle(hPrinter)) return FALSE;
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::vector<Form> forms = allForms();
    Packer packer(forms.size() * sizeof(FORM_INFO_1W));
    for (const Form& f : forms) packer.add(&f.name);
    if (!fitsOrFail(packer.needed(), pForm, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPWSTR> at = packer.write(pForm);
    for (size_t i = 0; i < forms.size(); ++i) {
        FORM_INFO_1W info{forms[i].flags, at[i], forms[i].size, forms[i].area};
        std::memcpy(pForm + i * sizeof(FORM_INFO_1W), &info, sizeof(info));
    }
    *pcReturned = DWORD(forms.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
    if (!printerFromHandle(hPrinter)) return FALSE;
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::optional<Form> form = validFormName(pFormName) ? findForm(pFormName) : std::nullopt;
    if (!form) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    Packer packer(sizeof(FORM_INFO_1W));
    packer.add(&form->name);
    if (!fitsOrFail(packer.needed(), pForm, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPWSTR> at = packer.write(pForm);
    FORM_INFO_1W info{form->flags, at[0], form->size, form->area};
    std::memcpy(pForm, &info, sizeof(info));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
    if (!administers(hPrinter)) return FALSE;
    const FORM_INFO_1W* f = formArgument(Level, pForm);
    if (!f) return FALSE;
    if (findForm(f->pName)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    if (!storeForm(*f)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
    if (!administers(hPrinter)) return FALSE;
    const FORM_INFO_1W* f = formArgument(Level, pForm);
    if (!f) return FALSE;
    std::optional<Form> form = userForm(pFormName);
    if (!form) return FALSE;
    // Stored under the name it has, whatever the record calls it.
    FORM_INFO_1W changed = *f;
    changed.pName = const_cast<LPWSTR>(form->name.c_str());
    if (!storeForm(changed)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
    if (!administers(hPrinter)) return FALSE;
    std::optional<Form> form = userForm(pFormName);
    if (!form) return FALSE;
    HKEY key = openForms(false);
    if (!key) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    LSTATUS rc = RegDeleteValueW(key, form->name.c_str());
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
