// The contact readers: the Windows Address Book (a .wab file through WAB32) and Extended MAPI
// (the default profile's address books through MAPI32). Each opens its source, shows the
// system's selection dialog, and turns every picked contact and every member of a picked
// distribution list into records of one target category. A list that holds itself, directly or
// through others, is walked once: a list already on the walk's path, or one 16 lists deep, is
// passed over and counted as skipped. Whatever path a run takes, every interface is released,
// MAPI uninitialised and the library freed by Close or the destructor.
#pragma once

#include "abif_data.h"
#include "wtext.h"

#include <mapix.h>
#include <wabapi.h>

#include <vector>

namespace abif {

// Import targets: 1 and 4 device fax entries, 2 PC-fax entries, 8 device e-mail entries.
enum MapiTarget : int { MapiToDeviceFaxPlain = 1, MapiToPcFax = 2, MapiToDeviceFax = 4, MapiToDeviceEMail = 8 };

constexpr size_t kMaxListDepth = 16;

class CMapiCtrl {
public:
    CMapiCtrl() = default;
    CMapiCtrl(const CMapiCtrl&) = delete;
    CMapiCtrl& operator=(const CMapiCtrl&) = delete;
    virtual ~CMapiCtrl() = default;

    // The whole run: 0 or a result code; the counters handed out where asked for.
    DWORD Import(HWND parent, LPCWSTR source, int target, CAbifData& container, LONG* total, LONG* skipped,
                 LONG* added);

    virtual void FreeBuffer(LPVOID buffer) = 0;
    virtual DWORD Open(LPCWSTR source) = 0;
    // Releases everything; always 0.
    virtual DWORD Close() = 0;

    // The picked recipients (possibly none), ABIF_E_CANCELLED or ABIF_E_FAILED.
    DWORD SelectRecipients(LPADRLIST* list);
    DWORD ProcessAdrList(LPADRLIST list, int target, CAbifData& container);
    void FreeAdrList(LPADRLIST list);

    LONG total() const { return m_total; }
    LONG skipped() const { return m_skipped; }
    LONG added() const { return m_added; }

protected:
    DWORD GetIndividualData(ULONG cb, LPENTRYID id, int target, CAbifData& container);
    DWORD GetGroupData(ULONG cb, LPENTRYID id, int target, CAbifData& container);
    void DumpProps(LPMAILUSER user);
    void FreeRows(LPSRowSet rows);

    HWND m_hParent = nullptr;
    LPADRBOOK m_pAddrBook = nullptr;
    LONG m_total = 0, m_skipped = 0, m_added = 0;
    HMODULE m_hLib = nullptr;

private:
    // The entry ids of the lists the group walk is inside, outermost first.
    std::vector<std::vector<BYTE>> m_listPath;
};

class CMapiXCtrl final : public CMapiCtrl {
public:
    ~CMapiXCtrl() override;
    void FreeBuffer(LPVOID buffer) override;
    // Logs on to the default profile and opens its address book; the source is not used.
    DWORD Open(LPCWSTR source) override;
    DWORD Close() override;
    // Whether Extended MAPI is there: MAPIX 1 in the user's mail settings, MAPI32 with the five
    // entry points the reader calls, and an initialisation that succeeds. Leaves MAPI
    // uninitialised and its library unloaded.
    static bool Available();

private:
    // MAPI32 loaded with its five entry points, or left unloaded.
    bool LoadMapi();
    LPMAPISESSION m_pSession = nullptr;
    LPMAPIINITIALIZE m_pInitialize = nullptr;
    LPMAPILOGONEX m_pLogonEx = nullptr;
    LPMAPIUNINITIALIZE m_pUninitialize = nullptr;
    LPMAPIALLOCATEBUFFER m_pAllocateBuffer = nullptr;
    LPMAPIFREEBUFFER m_pFreeBuffer = nullptr;
    bool m_initialized = false;
};

class CWabCtrl final : public CMapiCtrl {
public:
    ~CWabCtrl() override;
    void FreeBuffer(LPVOID buffer) override;
    // Opens the .wab file (an empty path: the user's default address book).
    DWORD Open(LPCWSTR source) override;
    DWORD Close() override;

private:
    bool LoadWab();
    LPWABOBJECT m_pWabObject = nullptr;
    LPWABOPEN m_pWabOpen = nullptr;
};

}  // namespace abif
