// The driver list from the Model document.
#include "DriverListBuilder.h"

#include <cstdio>

#include "MISCText.h"
#include "PrinterInstallEngine.h"

namespace {

std::unique_ptr<XmlDomNode> nth(const XmlDomNode* parent, const WCHAR* name, int index) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

bool text(const XmlDomNode* parent, const WCHAR* name, WCHAR* out, size_t chars) {
    const std::unique_ptr<XmlDomNode> e = nth(parent, name, 0);
    if (!e) return false;
    MiscText::Copy(out, chars, static_cast<const WCHAR*>(e->GetTextValue()));
    return true;
}

void pass(const XmlDomNode* model, const WCHAR* folder32, const WCHAR* folder64, CDriverList* list, const WCHAR* pdl,
          const WCHAR* printerElement, WCHAR* vendor, WCHAR* product) {
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> entry = nth(model, WTEXT("PrinterToInstall"), n);
        if (!entry) break;
        WCHAR display[260] = {}, name[260] = {};
        if (nth(entry.get(), WTEXT("DisplayString"), 0)) {
            text(entry.get(), WTEXT("DisplayString"), display, 260);
            text(entry.get(), printerElement, name, 260);
        } else {
            text(entry.get(), printerElement, display, 260);
        }
        for (int s = 0;; ++s) {
            const std::unique_ptr<XmlDomNode> sysObject = nth(entry.get(), WTEXT("SysObjectID"), s);
            if (!sysObject) break;
            WCHAR sysObjectId[260];
            MiscText::Copy(sysObjectId, 260, static_cast<const WCHAR*>(sysObject->GetTextValue()));
            for (int d = 0;; ++d) {
                const std::unique_ptr<XmlDomNode> driver = nth(entry.get(), WTEXT("Driver"), d);
                if (!driver) break;
                WCHAR type[260] = {};
                text(driver.get(), WTEXT("DriverType"), type, 260);
                if (_wcsicmp(type, pdl) != 0) continue;
                DriverInfo info;
                MiscText::Copy(info.ModelName, kQwzText, display);
                MiscText::Copy(info.SecondModelName, kQwzText, name);
                MiscText::Copy(info.SysObjectID, kQwzText, sysObjectId);
                text(entry.get(), WTEXT("USB_Vendor"), vendor, 260);
                if (text(entry.get(), WTEXT("USB_ProductID"), product, 260)) {
                    WCHAR id[kQwzText];
                    (void)_snwprintf(id, kQwzText, WTEXT("Vid_%s&Pid_%s"), vendor, product);
                    id[kQwzText - 1] = 0;
                    MiscText::Copy(info.SpareTextC, kQwzText, id);
                }
                text(driver.get(), WTEXT("Name"), info.DriverName, kQwzText);
                if (const std::unique_ptr<XmlDomNode> ps = nth(driver.get(), WTEXT("PostScript"), 0))
                    info.SpareNumberA = ps->GetLongValue() == 1 ? 0 : 1;
                for (int t = 0;; ++t) {
                    const std::unique_ptr<XmlDomNode> target = nth(driver.get(), WTEXT("TargetEnv"), t);
                    if (!target) break;
                    EnvironmentForInstall e;
                    text(target.get(), WTEXT("OS"), e.OsKey, kQwzText);
                    text(target.get(), WTEXT("inf"), e.InfFile, kQwzText);
                    text(target.get(), WTEXT("Environment"), e.Environment, kQwzText);
                    text(target.get(), WTEXT("Platform"), e.Platform, kQwzText);
                    text(target.get(), WTEXT("Architecture"), e.Architecture, kQwzText);
                    if (_wcsicmp(e.OsKey, WTEXT("WIN2K")) == 0) MiscText::Copy(e.DriverFolder, kQwzFolder, folder32);
                    else if (_wcsicmp(e.OsKey, WTEXT("WINXP64")) == 0) MiscText::Copy(e.DriverFolder, kQwzFolder, folder64);
                    info.Environments.InsertItem(nullptr, &e);
                }
                list->InsertItem(&info);
            }
        }
    }
}

}  // namespace

void BuildDriverListFromModelXml(const XmlDomNode* modelRoot, const WCHAR* driver32Folder, const WCHAR* driver64Folder,
                                 CDriverList* list, const WCHAR* pdl) {
    if (!list || !pdl) return;
    // The USB texts carry over from one model to the next, as the document is walked.
    WCHAR vendor[260] = {}, product[260] = {};
    pass(modelRoot, driver32Folder, driver64Folder, list, pdl, WTEXT("Printer"), vendor, product);
    pass(modelRoot, driver32Folder, driver64Folder, list, pdl, WTEXT("XPrinter"), vendor, product);
}

void BuildDriverListFromModelXml(PrinterInstallEngine* engine, CDriverList* list, const WCHAR* pdl) {
    if (!engine) return;
    BuildDriverListFromModelXml(engine->ModelRoot, engine->Driver32Folder, engine->Driver64Folder, list, pdl);
}
