// The address book program's value objects: one entry or one group of either book, identified
// by its category and id. The model's one error signal is a thrown int: 2 for a bad argument.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include "wtext.h"

#include <ctime>

// Category codes are bits, so that several make a copy mask; they are also the high half of a
// list row key.
enum : WORD {
    ADR_AIOFAX_MEMBER = 0x0001,
    ADR_AIOEMAIL_MEMBER = 0x0002,
    ADR_AIOSERVER_MEMBER = 0x0004,
    ADR_PCFAX_MEMBER = 0x0008,
    ADR_SUBCOMM = 0x0010,
    ADR_AIOFAX_GROUP = 0x0100,
    ADR_AIOEMAIL_GROUP = 0x0200,
    ADR_PCFAX_GROUP = 0x0800,
};

// The book kinds and the copy masks they stand for.
enum : WORD { ADR_BOOK_ALL = 1, ADR_BOOK_PCFAX = 2, ADR_BOOK_DEVICE = 3 };
constexpr WORD ADR_MASK_DEVICE = 0x0317;
constexpr WORD ADR_MASK_PCFAX = 0x0808;
constexpr WORD ADR_MASK_ALL = 0xFFFF;

// The thrown ints of the model.
constexpr int ADR_ERR_ARGUMENT = 2;
constexpr int ADR_ERR_NOT_FOUND = 4;

// The highest id of an object category, 0 for any other code.
WORD AdrMaxId(WORD category);
// The member limit of a group category, 0 for any other code.
WORD AdrMemberLimit(WORD category);

// The kind of a list row key (category << 16 | id): a group has the kind of its entries.
constexpr DWORD ADR_KIND_FAX = 0x10000;
constexpr DWORD ADR_KIND_PCFAX = 0x80000;
DWORD AdrKeyKind(DWORD key);
// Whether the rows may be copied together: any one row; several only of one kind, except that
// device fax and PC-fax rows mix.
BOOL AdrCanCopyKeys(const DWORD* keys, int count);

class CAdrMember : public CObject {
    DECLARE_DYNAMIC(CAdrMember)
public:
    void Serialize(CArchive&) override {}
    virtual void SetId(WORD id) = 0;
    virtual void SetName(const CString& name) = 0;
    virtual WORD GetId() const = 0;
    virtual CString GetIdText() const;
    virtual CString GetName() const = 0;

    BOOL m_bModified = FALSE;
    WORD m_wId = 0;
    CString m_strName;

    // The text after the name of the fax, e-mail and PC-fax entries; null for a server.
    virtual const CString* SecondText() const { return nullptr; }

protected:
    CAdrMember() = default;
    // Stores id when it lies in 1..maxId, else throws 2.
    void StoreId(WORD id, WORD maxId);
};

// The common body of the fax and e-mail entries: they copy from and compare with any entry
// that keeps a text after its name, a PC-fax entry too.
class CAdrMemberTwoText : public CAdrMember {
    DECLARE_DYNAMIC(CAdrMemberTwoText)
public:
    void SetName(const CString& name) override { m_strName = name; }
    WORD GetId() const override { return m_wId; }
    CString GetName() const override { return m_strName; }
    void CopyFrom(const CAdrMember* source);
    BOOL IsEqual(const CAdrMember* other) const;

    const CString* SecondText() const override { return &m_strSecond; }

protected:
    CAdrMemberTwoText() = default;
    CString m_strSecond;
};

class CAdrMemberAioFax : public CAdrMemberTwoText {
    DECLARE_DYNAMIC(CAdrMemberAioFax)
public:
    CAdrMemberAioFax() = default;
    CAdrMemberAioFax(const CAdrMemberAioFax& other);
    CAdrMemberAioFax& operator=(const CAdrMemberAioFax&) = delete;
    void SetId(WORD id) override { StoreId(id, 200); }
    CString GetNumber() const { return m_strSecond; }
    CString& m_strNumber = m_strSecond;
};

class CAdrMemberAioEmail : public CAdrMemberTwoText {
    DECLARE_DYNAMIC(CAdrMemberAioEmail)
public:
    CAdrMemberAioEmail() = default;
    CAdrMemberAioEmail(const CAdrMemberAioEmail& other);
    CAdrMemberAioEmail& operator=(const CAdrMemberAioEmail&) = delete;
    void SetId(WORD id) override { StoreId(id, 100); }
    CString GetAddress() const { return m_strSecond; }
    CString& m_strAddress = m_strSecond;
};

enum : short { ADR_SERVER_FTP = 0, ADR_SERVER_SMB = 1 };

class CAdrMemberAioServer : public CAdrMember {
    DECLARE_DYNAMIC(CAdrMemberAioServer)
public:
    CAdrMemberAioServer() = default;
    CAdrMemberAioServer(const CAdrMemberAioServer& other);
    CAdrMemberAioServer& operator=(const CAdrMemberAioServer&) = delete;
    void SetId(WORD id) override { StoreId(id, 32); }
    void SetName(const CString& name) override { m_strName = name; }
    WORD GetId() const override { return m_wId; }
    CString GetName() const override { return m_strName; }
    // Throws 2 for a null source or a type other than 0 and 1; id and name are taken first.
    void CopyFrom(const CAdrMemberAioServer* source);
    BOOL IsEqual(const CAdrMemberAioServer* other) const;

    short GetServerType() const { return m_nServerType; }
    CString GetServer() const { return m_strServer; }
    CString GetLoginName() const { return m_strLoginName; }
    CString GetPassword() const { return m_strPassword; }
    CString GetPath() const { return m_strPath; }
    CString GetShareName() const { return m_strShareName; }
    int GetPort() const { return m_nPort; }
    CString GetServerTypeText() const;
    CString GetPortText() const;

    short m_nServerType = ADR_SERVER_SMB;
    CString m_strServer;
    CString m_strLoginName;
    // Never shown by the views.
    CString m_strPassword;
    CString m_strPath;
    CString m_strShareName;
    int m_nPort = 0;
};

class CAdrMemberPcFax : public CAdrMember {
    DECLARE_DYNAMIC(CAdrMemberPcFax)
public:
    CAdrMemberPcFax() = default;
    CAdrMemberPcFax(const CAdrMemberPcFax& other);
    CAdrMemberPcFax& operator=(const CAdrMemberPcFax&) = delete;
    void SetId(WORD id) override { StoreId(id, 500); }
    void SetName(const CString& name) override { m_strName = name; }
    WORD GetId() const override { return m_wId; }
    CString GetName() const override { return m_strName; }
    void CopyFrom(const CAdrMemberPcFax* source);
    BOOL IsEqual(const CAdrMemberPcFax* other) const;

    CString GetNumber() const { return m_strNumber; }
    CString GetCompany() const { return m_strCompany; }
    CString GetNote() const { return m_strNote; }
    int GetCommMode() const { return m_nCommMode; }
    int64_t GetUpdated() const { return m_tUpdated; }

    CString m_strNumber;
    CString m_strCompany;
    CString m_strNote;
    // Carried and compared, never shown or edited here.
    int m_nCommMode = 0;
    int64_t m_tUpdated = 0;

    const CString* SecondText() const override { return &m_strNumber; }
};

class CAdrGroup : public CObject {
    DECLARE_DYNAMIC(CAdrGroup)
public:
    void Serialize(CArchive&) override {}
    virtual void SetId(WORD id) = 0;
    virtual void AddMember(WORD id) = 0;
    virtual WORD GetId() const { return m_wId; }
    virtual CString GetIdText() const;
    virtual CString GetName() const { return m_strName; }
    virtual CString GetMemberCountText() const;
    virtual WORD GetFreeCount() const = 0;
    virtual BOOL RemoveMember(WORD id);

    WORD GetMemberCount() const;
    BOOL IsMember(WORD id) const;
    // The ids that are members of one group and not of the other: this group's first.
    void DiffMembers(const CAdrGroup* other, CArray<WORD, WORD>& out) const;

    BOOL m_bModified = FALSE;
    WORD m_wId = 0;
    CString m_strName;
    CMap<WORD, WORD, int, int> m_mapMembers;

protected:
    CAdrGroup();
    void StoreId(WORD id, WORD maxId);
    void AddLimited(WORD id, WORD limit);
    // Copies id, name, flag and the members of 1..range, which the member limit does not bind.
    void CopyRange(const CAdrGroup* source, WORD range);
    BOOL EqualRange(const CAdrGroup* other, WORD range) const;
};

class CAdrGroupAioFax : public CAdrGroup {
    DECLARE_DYNAMIC(CAdrGroupAioFax)
public:
    CAdrGroupAioFax() = default;
    CAdrGroupAioFax(const CAdrGroupAioFax& other);
    CAdrGroupAioFax& operator=(const CAdrGroupAioFax&) = delete;
    void SetId(WORD id) override { StoreId(id, 6); }
    void AddMember(WORD id) override { AddLimited(id, 200); }
    WORD GetFreeCount() const override { return WORD(200 - GetMemberCount()); }
    void CopyFrom(const CAdrGroupAioFax* source) { CopyRange(source, 200); }
    BOOL IsEqual(const CAdrGroupAioFax* other) const { return EqualRange(other, 200); }
};

class CAdrGroupAioEmail : public CAdrGroup {
    DECLARE_DYNAMIC(CAdrGroupAioEmail)
public:
    CAdrGroupAioEmail() = default;
    CAdrGroupAioEmail(const CAdrGroupAioEmail& other);
    CAdrGroupAioEmail& operator=(const CAdrGroupAioEmail&) = delete;
    void SetId(WORD id) override { StoreId(id, 10); }
    void AddMember(WORD id) override { AddLimited(id, 10); }
    WORD GetFreeCount() const override { return WORD(10 - GetMemberCount()); }
    void CopyFrom(const CAdrGroupAioEmail* source) { CopyRange(source, 100); }
    BOOL IsEqual(const CAdrGroupAioEmail* other) const { return EqualRange(other, 100); }
};

class CAdrGroupPcFax : public CAdrGroup {
    DECLARE_DYNAMIC(CAdrGroupPcFax)
public:
    CAdrGroupPcFax() = default;
    CAdrGroupPcFax(const CAdrGroupPcFax& other);
    CAdrGroupPcFax& operator=(const CAdrGroupPcFax&) = delete;
    void SetId(WORD id) override { StoreId(id, 500); }
    void AddMember(WORD id) override { AddLimited(id, 30); }
    WORD GetFreeCount() const override { return WORD(30 - GetMemberCount()); }
    void CopyFrom(const CAdrGroupPcFax* source);
    BOOL IsEqual(const CAdrGroupPcFax* other) const { return EqualRange(other, 500); }

    int64_t m_tUpdated = 0;
};
