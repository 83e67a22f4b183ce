// bookport as the address book program binds it: the module loaded by its name and each export
// looked up by name, as the deliverable does; only its records and result codes are shared.
#pragma once

#include "abif_codes.h"
#include "abif_records.h"

#include <windows.h>

typedef void* HADRBOOK;

template <class Rec> struct CAdrBookCategory {
    DWORD(WINAPI* add)(HADRBOOK, LONG, const Rec*) = nullptr;
    DWORD(WINAPI* getAt)(HADRBOOK, LONG, Rec*) = nullptr;
    LONG(WINAPI* getCount)(HADRBOOK) = nullptr;
    DWORD(WINAPI* setLimit)(HADRBOOK, LONG) = nullptr;
};

class CAdrBookport {
public:
    CAdrBookport() = default;
    CAdrBookport(const CAdrBookport&) = delete;
    CAdrBookport& operator=(const CAdrBookport&) = delete;
    ~CAdrBookport();

    // Loads the module and binds every export the program calls; FALSE when any is missing.
    BOOL Load();
    BOOL IsLoaded() const { return m_module != nullptr; }

    CAdrBookCategory<CAbifMyFaxData> myFax;
    CAdrBookCategory<CAbifMyFaxGroupData> myFaxGroup;
    CAdrBookCategory<CAbifFaxData> fax;
    CAdrBookCategory<CAbifFaxGroupData> faxGroup;
    CAdrBookCategory<CAbifEMailData> eMail;
    CAdrBookCategory<CAbifEMailGroupData> eMailGroup;
    CAdrBookCategory<CAbifServerAddressData> server;
    CAdrBookCategory<CAbifEMailSubjectData> subject;
    CAdrBookCategory<CAbifEMailBodyData> body;

    HADRBOOK(WINAPI* create)() = nullptr;
    void(WINAPI* destroy)(HADRBOOK) = nullptr;
    DWORD(WINAPI* getStatus)(LPWSTR, DWORD) = nullptr;
    DWORD(WINAPI* certify)(LPWSTR, DWORD, LPWSTR) = nullptr;
    DWORD(WINAPI* readDevice)(LPWSTR, HADRBOOK, DWORD, LPCWSTR) = nullptr;
    DWORD(WINAPI* updateDevice)(LPWSTR, HADRBOOK, HADRBOOK, HADRBOOK, DWORD, LPCWSTR) = nullptr;
    DWORD(WINAPI* readFile)(LPCWSTR, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* writeFile)(LPCWSTR, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* updateFile)(LPCWSTR, HADRBOOK, HADRBOOK, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* exportFile)(LPCWSTR, DWORD, HADRBOOK) = nullptr;
    DWORD(WINAPI* importFile)(DWORD, LPCWSTR, DWORD, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* backup)(LPCWSTR, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* restore)(LPCWSTR, HADRBOOK, DWORD) = nullptr;
    DWORD(WINAPI* initialize)(WORD) = nullptr;
    DWORD(WINAPI* setHelpFile)(LPCWSTR) = nullptr;

private:
    template <class F> bool Bind(F& slot, const char* name);
    template <class Rec> bool BindCategory(CAdrBookCategory<Rec>& c, const char* suffix, bool withLimit);

    HMODULE m_module = nullptr;
};
