// Binding bookport's exports by name.
#include "adr_bookport.h"

#include "wtext.h"

#include <string>

CAdrBookport::~CAdrBookport() {
    if (m_module) FreeLibrary(m_module);
}

template <class F> bool CAdrBookport::Bind(F& slot, const char* name) {
    // Through void*: the export is found untyped and has the type its caller declares.
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    return slot != nullptr;
}

template <class Rec> bool CAdrBookport::BindCategory(CAdrBookCategory<Rec>& c, const char* suffix, bool withLimit) {
    const std::string s(suffix);
    bool ok = Bind(c.add, ("ABIFData_Add_" + s).c_str()) && Bind(c.getAt, ("ABIFData_GetAt_" + s).c_str()) &&
              Bind(c.getCount, ("ABIFData_GetCount_" + s).c_str());
    if (withLimit) ok = ok && Bind(c.setLimit, ("ABIFData_SetLimit_" + s).c_str());
    return ok;
}

BOOL CAdrBookport::Load() {
    if (m_module) return TRUE;
    m_module = LoadLibraryW(WTEXT("bookport.dll"));
    if (!m_module) return FALSE;
    const bool ok = BindCategory(myFax, "MyFax", true) && BindCategory(myFaxGroup, "MyFaxGroup", false) &&
                    BindCategory(fax, "Fax", true) && BindCategory(faxGroup, "FaxGroup", false) &&
                    BindCategory(eMail, "EMail", true) && BindCategory(eMailGroup, "EMailGroup", false) &&
                    BindCategory(server, "ServerAddress", false) && BindCategory(subject, "EMailSubject", false) &&
                    BindCategory(body, "EMailBody", false) && Bind(create, "ABIFData_Create") &&
                    Bind(destroy, "ABIFData_Delete") && Bind(getStatus, "AbifDevice_GetStatus") &&
                    Bind(certify, "AbifDevice_CertificationPassword") && Bind(readDevice, "AbifDevice_ReadData") &&
                    Bind(updateDevice, "AbifDevice_UpdateData") && Bind(readFile, "AbifGADFile_Read") &&
                    Bind(writeFile, "AbifGADFile_Write") && Bind(updateFile, "AbifGADFile_Update") &&
                    Bind(exportFile, "Abif_Export") && Bind(importFile, "Abif_Import") &&
                    Bind(backup, "Abif_PabBackup") && Bind(restore, "Abif_PabRestore") &&
                    Bind(initialize, "Abif_Initialize") && Bind(setHelpFile, "Abif_SetHelpFileName");
    if (!ok) {
        FreeLibrary(m_module);
        m_module = nullptr;
        return FALSE;
    }
    return TRUE;
}
