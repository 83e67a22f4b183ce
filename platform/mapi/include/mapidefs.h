// Extended MAPI's data types and the interfaces of the address book that bookport's readers
// call: properties and their tag arrays, rows and recipient lists, mail users, distribution
// lists and their contents tables, the address book. Only the methods those callers use.
#pragma once

#include <windows.h>
#include <unknwn.h>

#define MAPI_DIM 1
#define MAPIMETHOD(method) STDMETHOD(method)

typedef LONG SCODE;
typedef ULONG BOOKMARK;
#define BOOKMARK_BEGINNING ((BOOKMARK)0)
#define BOOKMARK_CURRENT ((BOOKMARK)1)
#define BOOKMARK_END ((BOOKMARK)2)

typedef const IID* LPCIID;

typedef struct {
    BYTE abFlags[4];
    BYTE ab[MAPI_DIM];
} ENTRYID, *LPENTRYID;

typedef struct _SBinary {
    ULONG cb;
    LPBYTE lpb;
} SBinary, *LPSBinary;

typedef struct _SWStringArray {
    ULONG cValues;
    LPWSTR* lppszW;
} SWStringArray;

typedef struct _SLPSTRArray {
    ULONG cValues;
    LPSTR* lppszA;
} SLPSTRArray;

typedef union _PV {
    short int i;
    LONG l;
    ULONG ul;
    LPSTR lpszA;
    LPWSTR lpszW;
    SBinary bin;
    SLPSTRArray MVszA;
    SWStringArray MVszW;
    SCODE err;
    LONG x;
    LONGLONG li;
} __UPV;

typedef struct _SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    union _PV Value;
} SPropValue, *LPSPropValue;

typedef struct _SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[MAPI_DIM];
} SPropTagArray, *LPSPropTagArray;
#define SizedSPropTagArray(_ctag, _name) \
    struct _SPropTagArray_##_name {      \
        ULONG cValues;                   \
        ULONG aulPropTag[_ctag];         \
    } _name

typedef struct _SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
} SRow, *LPSRow;

typedef struct _SRowSet {
    ULONG cRows;
    SRow aRow[MAPI_DIM];
} SRowSet, *LPSRowSet;

typedef struct _ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals;
} ADRENTRY, *LPADRENTRY;

typedef struct _ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[MAPI_DIM];
} ADRLIST, *LPADRLIST;

typedef struct _SRestriction* LPSRestriction;
typedef void* LPFNABSDI;
typedef void* LPFNDISMISS;

typedef struct _ADRPARM {
    ULONG cbABContEntryID;
    LPENTRYID lpABContEntryID;
    ULONG ulFlags;
    LPVOID lpReserved;
    ULONG ulHelpContext;
    LPTSTR lpszHelpFileName;
    LPFNABSDI lpfnABSDI;
    LPFNDISMISS lpfnDismiss;
    LPVOID lpvDismissContext;
    LPTSTR lpszCaption;
    LPTSTR lpszNewEntryTitle;
    LPTSTR lpszDestWellsTitle;
    ULONG cDestFields;
    ULONG nDestFieldFocus;
    LPTSTR* lppszDestTitles;
    ULONG* lpulDestComps;
    LPSRestriction lpContRestriction;
    LPSRestriction lpHierRestriction;
} ADRPARM, *LPADRPARM;

// Property tags: a type in the low word, an id in the high one.
#define PROP_TYPE(ulPropTag) ((ULONG)(ulPropTag) & 0xFFFF)
#define PROP_ID(ulPropTag) (((ULONG)(ulPropTag)) >> 16)
#define PROP_TAG(ulPropType, ulPropID) ((((ULONG)(ulPropID)) << 16) | ((ULONG)(ulPropType)))
#define PT_LONG ((ULONG)3)
#define PT_ERROR ((ULONG)10)
#define PT_STRING8 ((ULONG)30)
#define PT_UNICODE ((ULONG)31)
#define PT_BINARY ((ULONG)258)
#define MV_FLAG 0x1000
#define PT_MV_STRING8 (MV_FLAG | PT_STRING8)
#define PT_MV_UNICODE (MV_FLAG | PT_UNICODE)

#define MAPI_MAILUSER ((ULONG)0x00000006)
#define MAPI_DISTLIST ((ULONG)0x00000008)
#define MAPI_ABCONT ((ULONG)0x00000004)

#define DIALOG_MODAL ((ULONG)0x00000001)
#define AB_SELECTONLY ((ULONG)0x00000010)
#define MAPI_TO 1

#define MAPI_E_USER_CANCEL ((SCODE)0x80040113)
#define MAPI_E_NOT_FOUND ((SCODE)0x8004010F)
#define MAPI_E_CALL_FAILED ((SCODE)0x80004005)
#define MAPI_E_NOT_ENOUGH_MEMORY ((SCODE)0x8007000E)
#define MAPI_W_ERRORS_RETURNED ((SCODE)0x00040380)

struct IMAPITable : IUnknown {
    MAPIMETHOD(SetColumns)(LPSPropTagArray lpPropTagArray, ULONG ulFlags) = 0;
    MAPIMETHOD(SeekRow)(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) = 0;
    MAPIMETHOD(QueryRows)(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) = 0;
};
typedef IMAPITable* LPMAPITABLE;

struct IMAPIProp : IUnknown {
    MAPIMETHOD(GetProps)(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray) = 0;
    MAPIMETHOD(GetPropList)(ULONG ulFlags, LPSPropTagArray* lppPropTagArray) = 0;
};
typedef IMAPIProp* LPMAPIPROP;

struct IMailUser : IMAPIProp {};
typedef IMailUser* LPMAILUSER;

struct IMAPIContainer : IMAPIProp {
    MAPIMETHOD(GetContentsTable)(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
};
typedef IMAPIContainer* LPMAPICONTAINER;

struct IDistList : IMAPIContainer {};
typedef IDistList* LPDISTLIST;

struct IAddrBook : IMAPIProp {
    MAPIMETHOD(OpenEntry)(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
                          LPUNKNOWN* lppUnk) = 0;
    MAPIMETHOD(Address)(ULONG_PTR* lpulUIParam, LPADRPARM lpAdrParms, LPADRLIST* lppAdrList) = 0;
};
typedef IAddrBook* LPADRBOOK;
