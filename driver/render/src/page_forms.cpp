// Page forms: the document form from the device mode's form name, paper size or custom size,
// looked up in the printer's forms and the description's paper records; the output form from
// the output paper setting or the document's record; the landscape turn; the printable area.
#include "page_forms.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>

#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "drvservices.h"
#include "rd_settings.h"
#include "setting_ids.h"

namespace {

inline constexpr WORD kPaperKind = 10;
inline constexpr WORD kCustomRangeCode = 262;  // the description's record of the custom-size bounds
inline constexpr WORD kNoOutputPaper = 267;
inline constexpr WORD kCustomPaperCode = 256;
inline constexpr WORD kEntrySizeStep = 10;
inline constexpr WORD kNoMarker = 0xFFFF;

const DddPaper* paperOf(const DddValue* r) { return reinterpret_cast<const DddPaper*>(r); }

void setName(PageForm* form, const WCHAR* name) {
    std::memset(form->name, 0, sizeof(form->name));
    for (int i = 0; name && name[i] && i < 31; ++i) form->name[i] = name[i];
}

void replaceRecord(PageForm* form, DddValue* record) {
    if (form->record && form->record != record) DddValue_Free(&form->record, -1);
    form->record = record;
}

struct PaperRecord {
    WORD width, height, maxWidth, maxHeight;
    DddPair first, second;  // margins (a1, b1), (a2, b2)
    WORD minPrintW, minPrintH, maxPrintW, maxPrintH;
};

PaperRecord readPaper(const DddValue* r) {
    PaperRecord p{};
    (void)DddValue_GetType10Data(r, &p.width, &p.height);
    (void)DddValue_GetType10Margins(r, &p.maxWidth, &p.maxHeight);
    (void)DddValue_GetType10Lists(r, &p.first, &p.second);
    (void)DddValue_GetType10ListA(r, &p.minPrintW, &p.minPrintH);
    (void)DddValue_GetType10ListB(r, &p.maxPrintW, &p.maxPrintH);
    return p;
}

bool isVariable(const PaperRecord& p) { return p.minPrintW != p.maxPrintW || p.minPrintH != p.maxPrintH; }
bool hasMarker(const DddValue* r) { return paperOf(r)->attribute != kNoMarker; }
bool sizeInRange(const PaperRecord& p, LONG w, LONG h) {
    return w >= p.width && h >= p.height && w <= p.maxWidth && h <= p.maxHeight;
}

void margins(const PaperRecord& p, bool fullPage, DddPair* first, DddPair* second) {
    *first = fullPage ? DddPair{0, 0} : p.first;
    *second = fullPage ? DddPair{0, 0} : p.second;
}

bool fullPage(DrvPdev* pdev) { return Pdev_GetSetting16(pdev, kSetFullPage) == 1; }

// Walks the description's paper records; the visitor keeps a record by answering true.
template <class Match>
WORD findPaper(DrvPdev* pdev, DddValue** record, Match match) {
    *record = nullptr;
    if (!pdev->ddd) return 1;
    for (WORD n = 1;; ++n) {
        DddValue* r = nullptr;
        const WORD rc = Ddd_GetRecordById(0, pdev->dddMain, pdev->dddSecondary, kPaperKind, n, &r);
        if (rc || !r) return rc ? rc : WORD(kDddNotFound);
        if (match(r)) {
            *record = r;
            return 0;
        }
        DddValue_Free(&r, -1);
    }
}

WORD findById(DrvPdev* pdev, WORD id, DddValue** record) {
    return findPaper(pdev, record, [&](DddValue* r) { return r->id == id; });
}

WORD findByName(DrvPdev* pdev, const WCHAR* name, DddValue** record) {
    if (!name || !*name) return (*record = nullptr), WORD(kDddNotFound);
    return findPaper(pdev, record, [&](DddValue* r) {
        const WCHAR* n = paperOf(r)->name;
        return n && wcscmp(n, name) == 0;
    });
}

WORD findDefault(DrvPdev* pdev, DddValue** record) {
    void* value = nullptr;
    BYTE type = 0;
    *record = nullptr;
    if (!pdev->ddd) return 1;
    const WORD rc = Ddd_GetDefaultValue(pdev->dddMain, pdev->dddSecondary, kSetPaperSize, &value, &type);
    if (rc) return rc;
    WORD code = 0;
    std::memcpy(&code, value, sizeof(code));
    Feature_FreeValue(value, type);
    return findById(pdev, code, record);
}

void setArea(PageForm* form, LONG left, LONG top, LONG right, LONG bottom) {
    form->left = Units_TenthsToMaster(left);
    form->top = Units_TenthsToMaster(top);
    form->right = Units_TenthsToMaster(right);
    form->bottom = Units_TenthsToMaster(bottom);
}

void setSize(PageForm* form, LONG width, LONG height) {
    form->width = Units_TenthsToMaster(width);
    form->height = Units_TenthsToMaster(height);
}

// The area from a record's margins on a paper of the size given.
void areaFromRecord(DrvPdev* pdev, PageForm* form, const DddValue* record, LONG width, LONG height) {
    DddPair a{}, b{};
    margins(readPaper(record), fullPage(pdev), &a, &b);
    setArea(form, a.a, a.b, width - b.a, height - b.b);
}

void fromRecord(DrvPdev* pdev, DddValue* record, PageForm* form) {
    const PaperRecord p = readPaper(record);
    setName(form, paperOf(record)->name);
    setSize(form, p.width, p.height);
    areaFromRecord(pdev, form, record, p.width, p.height);
    form->rotated = 0;
    replaceRecord(form, record);
}

// The printer's name for the record's form, when its form list marks the record's number as
// the driver's own form.
void applyPrinterFormName(DrvPdev* pdev, PageForm* form) {
    if (!form->record || !FormList_IsEnabled(pdev->printer, form->record->id)) return;
    WCHAR* name = nullptr;
    if (Forms_GetName(pdev->printer, form->record->id, &name) == 1 && name) setName(form, name);
    Mem_Free(name);
}

// A form of the printer's form database: by index, by exact name or by size; 0 when none.
int fromPrinterForms(DrvPdev* pdev, LONG width, LONG height, const WCHAR* name, WORD index, PageForm* form) {
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    if (Forms_Enum(pdev->printer, &forms, &needed, &count) != 1 || !forms) return 0;
    const FORM_INFO_1W* found = nullptr;
    if (index && index <= count) found = &forms[index - 1];
    for (DWORD i = 0; !found && name && *name && i < count; ++i)
        if (forms[i].pName && wcscmp(forms[i].pName, name) == 0) found = &forms[i];
    for (DWORD i = 0; !found && i < count; ++i)
        if (forms[i].Size.cx == width * 100 && forms[i].Size.cy == height * 100) found = &forms[i];
    if (found) {
        setName(form, found->pName);
        form->width = Units_MicronsToXl(found->Size.cx);
        form->height = Units_MicronsToXl(found->Size.cy);
        const LONG top = found->ImageableArea.top < found->ImageableArea.bottom ? found->ImageableArea.top
                                                                                : found->ImageableArea.bottom;
        const LONG bottom = found->ImageableArea.top < found->ImageableArea.bottom ? found->ImageableArea.bottom
                                                                                   : found->ImageableArea.top;
        form->left = Units_MicronsToXl(found->ImageableArea.left);
        form->right = Units_MicronsToXl(found->ImageableArea.right);
        form->top = Units_MicronsToXl(top);
        form->bottom = Units_MicronsToXl(bottom);
    }
    Mem_Free(forms);
    return found ? 1 : 0;
}

int fromCustom(DrvPdev* pdev, LONG width, LONG height, const WCHAR* name, WORD index, PageForm* form) {
    if (pdev->tail.formsFromPrinter && fromPrinterForms(pdev, width, height, name, index, form)) return 1;
    return Form_FromDddCustom(pdev, width, height, form);
}

// The spooler's size of a form by name, in tenths of a millimetre.
bool databaseSize(DrvPdev* pdev, const WCHAR* name, LONG* width, LONG* height, WORD* index) {
    FORM_INFO_1W* info = nullptr;
    if (!name || !*name || Forms_GetByName(pdev->printer, name, &info) != 1 || !info) return false;
    *width = (info->Size.cx + 50) / 100;
    *height = (info->Size.cy + 50) / 100;
    Mem_Free(info);
    *index = 0;
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    if (Forms_Enum(pdev->printer, &forms, &needed, &count) == 1 && forms) {
        for (DWORD i = 0; i < count; ++i)
            if (forms[i].pName && wcscmp(forms[i].pName, name) == 0) *index = WORD(i + 1);
        Mem_Free(forms);
    }
    return true;
}

int selectDocument(DrvPdev* pdev, PageForm* form) {
    const DWORD fields = Pdev_GetSetting(pdev, kSetFields);
    if (fields & kFieldFormName) {
        const WCHAR* name = Pdev_GetSettingText(pdev, kSetFormName);
        LONG w = 0, h = 0;
        WORD index = 0;
        if (databaseSize(pdev, name, &w, &h, &index)) {
            setName(form, name);
            setSize(form, w, h);
            DddValue* record = nullptr;
            WORD rc = index ? findById(pdev, index, &record) : WORD(kDddNotFound);
            if (rc == kDddNotFound) rc = findByName(pdev, name, &record);
            if (rc == kDddNotFound) return fromCustom(pdev, w, h, name, 0, form);
            if (rc) return 0;
            if (isVariable(readPaper(record))) {
                const int ok = fromCustom(pdev, w, h, name, 0, form);
                replaceRecord(form, record);
                return ok;
            }
            areaFromRecord(pdev, form, record, w, h);
            replaceRecord(form, record);
            return 1;
        }
    }
    if (fields & (kFieldPaperLength | kFieldPaperWidth)) {
        const LONG w = SHORT(Pdev_GetSetting16(pdev, kSetPaperWidth)), h = SHORT(Pdev_GetSetting16(pdev, kSetPaperLength));
        setSize(form, w, h);
        DddValue* record = nullptr;
        if (DddPaper_FindBySize(pdev, w, h, &record) == 0) {
            if (!isVariable(readPaper(record))) {
                fromRecord(pdev, record, form);
                applyPrinterFormName(pdev, form);
                return 1;
            }
            const int ok = fromCustom(pdev, w, h, nullptr, 0, form);
            replaceRecord(form, record);
            return ok;
        }
        setName(form, nullptr);
        return fromCustom(pdev, w, h, nullptr, 0, form);
    }
    if (fields & kFieldPaperSize) {
        const WORD code = Pdev_GetSetting16(pdev, kSetPaperSize);
        DddValue* record = nullptr;
        if (findById(pdev, code, &record) == 0) {
            if (!isVariable(readPaper(record))) {
                fromRecord(pdev, record, form);
                applyPrinterFormName(pdev, form);
                return 1;
            }
            FORM_INFO_1W* info = nullptr;
            if (Forms_GetByIndex(pdev->printer, code, &info) == 1 && info) {
                const LONG w = (info->Size.cx + 50) / 100, h = (info->Size.cy + 50) / 100;
                Mem_Free(info);
                setName(form, nullptr);
                setSize(form, w, h);
                const int ok = fromCustom(pdev, w, h, nullptr, code, form);
                replaceRecord(form, record);
                return ok;
            }
            DddValue_Free(&record, -1);
        }
    }
    DddValue* record = nullptr;
    if (findDefault(pdev, &record)) return 0;
    fromRecord(pdev, record, form);
    return 1;
}

int selectOutput(DrvPdev* pdev, const PageForm* document, PageForm* form) {
    const WORD code = Pdev_GetSetting16(pdev, kSetOutputPaper);
    if (code != kNoOutputPaper) {
        DddValue* record = nullptr;
        const WORD rc = findById(pdev, code, &record);
        if (rc == 0) {
            FORM_INFO_1W* info = nullptr;
            const bool enabled = FormList_IsEnabled(pdev->printer, record->id) != 0;
            const int found = enabled ? Forms_GetByIndex(pdev->printer, record->id, &info)
                                      : Forms_GetByName(pdev->printer, paperOf(record)->name, &info);
            if (found == 1 && info) {
                const LONG w = (info->Size.cx + 50) / 100, h = (info->Size.cy + 50) / 100;
                Mem_Free(info);
                setName(form, paperOf(record)->name);
                setSize(form, w, h);
                areaFromRecord(pdev, form, record, w, h);
                replaceRecord(form, record);
                form->fromDefault = 0;
                applyPrinterFormName(pdev, form);
                return 1;
            }
            if (!isVariable(readPaper(record))) {
                fromRecord(pdev, record, form);
                form->fromDefault = 0;
                applyPrinterFormName(pdev, form);
                return 1;
            }
            DddValue_Free(&record, -1);
        } else if (rc != kDddNotFound) {
            return 0;
        }
    }
    // The output paper follows the document's.
    DddValue* record = nullptr;
    LONG w = 0, h = 0;
    WORD index = 0;
    const bool inDatabase = databaseSize(pdev, document->name, &w, &h, &index);
    WORD rc = inDatabase && index ? findById(pdev, index, &record) : WORD(kDddNotFound);
    if (rc == kDddNotFound) rc = findByName(pdev, document->name, &record);
    const LONG docW = (Units_XlToMicrons(document->width) + 50) / 100;
    const LONG docH = (Units_XlToMicrons(document->height) + 50) / 100;
    auto copyDocument = [&](DddValue* with, DWORD fromDefault) {
        *form = *document;
        form->record = with;
        form->rotated = 0;
        form->fromDefault = fromDefault;
        return 1;
    };
    if (rc == 0) {
        const PaperRecord p = readPaper(record);
        if (hasMarker(record)) {
            if (!isVariable(p) || sizeInRange(p, docW, docH)) return copyDocument(record, 0);
            DddValue_Free(&record, -1);
        } else {
            DddValue_Free(&record, -1);
            DddValue* def = nullptr;
            if (findDefault(pdev, &def)) return 0;
            const PaperRecord d = readPaper(def);
            if (docW <= d.width && docH <= d.height) return copyDocument(def, 1);
            fromRecord(pdev, def, form);
            applyPrinterFormName(pdev, form);
            return 1;
        }
    }
    DddValue* custom = nullptr;
    const bool haveCustom = findById(pdev, kCustomRangeCode, &custom) == 0;
    if ((Pdev_GetSetting16(pdev, kSetPaperSize) != kCustomPaperCode && !pdev->tail.formsFromPrinter) || !haveCustom) {
        if (custom) DddValue_Free(&custom, -1);
        DddValue* def = nullptr;
        if (findDefault(pdev, &def)) return 0;
        fromRecord(pdev, def, form);
        form->fromDefault = 1;
        return 1;
    }
    return copyDocument(custom, 0);
}

}  // namespace

LONG Units_TenthsToMaster(LONG tenths) { return Units_MicronsToXl(tenths * 100); }
LONG Units_MicronsToXl(LONG microns) { return LONG(float(microns) * 18432.0f / 25400.0f); }
LONG Units_XlToMicrons(LONG master) { return LONG(float(master) * 25400.0f / 18432.0f); }
LONG Units_XlToDots(LONG master, LONG dpi) { return LONG(float(master) * float(dpi) / 18432.0f); }

int Form_RebuildDefaultOutput(DrvPdev* pdev) {
    if (!pdev) return -1;
    DddValue* record = nullptr;
    if (findDefault(pdev, &record) || !record) return -1;
    fromRecord(pdev, record, &pdev->outputForm);
    pdev->outputForm.fromDefault = 1;
    return 0;
}

WORD DddPaper_FindBySize(DrvPdev* pdev, LONG width, LONG height, DddValue** record) {
    if (!pdev || !record) return 1;
    return findPaper(pdev, record, [&](DddValue* r) {
        if (Setting_IsPaperSizeIdOr256(r->id)) return false;
        const PaperRecord p = readPaper(r);
        const LONG dw = LONG(p.width) - width, dh = LONG(p.height) - height;
        return dw >= -10 && dw <= 10 && dh >= -10 && dh <= 10;
    });
}

int Form_FromDddCustom(DrvPdev* pdev, LONG w, LONG h, PageForm* form) {
    DddValue* record = nullptr;
    if (findById(pdev, kCustomRangeCode, &record)) return 0;
    const PaperRecord p = readPaper(record);
    DddPair a{}, b{};
    margins(p, fullPage(pdev), &a, &b);
    const LONG mw = p.maxPrintW, mh = p.maxPrintH;
    LONG left = a.a, r = b.a;
    // A paper wider than the printable width and both margins centres the printable width, the
    // odd unit going to the left margin.
    if (mw + r + left < w) {
        left = (w - mw + 1) >> 1;
        r = w - mw - left;
    }
    LONG top = a.b, m = b.b;
    if (b.b + mh + a.b < h) {
        top = (h - mh + 1) >> 1;
        m = h - mh - top;
    }
    const LONG step = pdev->dddMain ? LONG(Ddd_GetNumber(pdev->dddMain, kEntrySizeStep, 2, 0)) : 0;
    if (step > 1) {
        r += w % step;
        m += h % step;
    }
    setSize(form, w, h);
    setArea(form, left, top, w - r, h - m);
    DddValue_Free(&record, -1);
    return 1;
}

void Form_Rotate(PageForm* f) {
    const LONG w = f->width;
    const PageForm old = *f;
    f->left = old.top;
    f->top = w - old.right;
    f->right = old.bottom;
    f->bottom = w - old.left;
    f->width = old.height;
    f->height = w;
    f->rotated = 1;
}

BOOL Form_SelectAll(DrvPdev* pdev) {
    if (!selectDocument(pdev, &pdev->documentForm)) return FALSE;
    if (!selectOutput(pdev, &pdev->documentForm, &pdev->outputForm)) return FALSE;
    if ((Pdev_GetSetting(pdev, kSetFields) & kFieldOrientation) && Pdev_GetSetting16(pdev, kSetOrientation) == 2)
        Form_Rotate(&pdev->documentForm);
    return TRUE;
}

void Form_FreeAll(DrvPdev* pdev) {
    // The output form may share the document form's record.
    if (pdev->outputForm.record == pdev->documentForm.record) pdev->outputForm.record = nullptr;
    if (pdev->outputForm.record) DddValue_Free(&pdev->outputForm.record, -1);
    if (pdev->documentForm.record) DddValue_Free(&pdev->documentForm.record, -1);
}

BOOL Form_PrintableArea(DrvPdev* pdev, PrintableArea* a) {
    const PageForm& f = pdev->documentForm;
    auto tenths = [](LONG master) { return (Units_XlToMicrons(master) + 50) / 100; };
    if (!f.record) {
        a->width = tenths(f.right - f.left);
        a->height = tenths(f.bottom - f.top);
        a->paperWidth = tenths(f.width);
        a->paperHeight = tenths(f.height);
        a->offsetX = (a->paperWidth - a->width) / 2;
        a->offsetY = (a->paperHeight - a->height) / 2;
    } else {
        LONG w = 0, h = 0;
        WORD index = 0;
        if (!databaseSize(pdev, f.name, &w, &h, &index)) return FALSE;
        const PaperRecord p = readPaper(f.record);
        // The sheet less its margins, at most the record's largest size. Its smallest size (a
        // fixed paper's own size) never widens the area over the margins: what is drawn there
        // would fall off the paper.
        auto limit = [](LONG v, LONG hi) { return std::max<LONG>(0, std::min(v, hi)); };
        const LONG pw = limit(w - p.first.a - p.second.a, p.maxPrintW);
        const LONG ph = limit(h - p.first.b - p.second.b, p.maxPrintH);
        if (!f.rotated) {
            *a = PrintableArea{pw, ph, p.first.a, p.second.b, w, h};
        } else {
            *a = PrintableArea{ph, pw, p.first.b, p.first.a, h, w};
        }
    }
    if (fullPage(pdev)) {
        a->width = a->paperWidth, a->height = a->paperHeight;
        a->offsetX = a->offsetY = 0;
    }
    if (Pdev_GetSetting16(pdev, kSetTailMargins) == 1 && Pdev_GetSetting16(pdev, kSetPaperSize) == pdev->tail.paperCode) {
        const LONG l = pdev->tail.left, r = pdev->tail.right, t = pdev->tail.top, b = pdev->tail.bottom;
        if (Pdev_GetSetting16(pdev, kSetOrientation) == 1) {
            *a = PrintableArea{a->paperWidth - r - l, a->paperHeight - b - t, l, t, a->paperWidth, a->paperHeight};
        } else {
            *a = PrintableArea{a->paperWidth - t - b, a->paperHeight - r - l, b, l, a->paperWidth, a->paperHeight};
        }
    }
    return TRUE;
}
