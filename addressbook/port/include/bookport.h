// bookport's exported interface: address book containers behind opaque handles, the cipher
// and the start-up calls. Every function that hands back no count, length or handle returns 0
// or a result code of abif_codes.h.
#pragma once

#include "abif_codes.h"
#include "abif_records.h"

#include <windows.h>

typedef void* HABIFDATA;

#define ABIF_CATEGORY_EXPORTS(Cat, Rec)                                                  \
    DWORD WINAPI ABIFData_Add_##Cat(HABIFDATA data, LONG count, const Rec* records);     \
    DWORD WINAPI ABIFData_GetAt_##Cat(HABIFDATA data, LONG index, Rec* record);          \
    LONG WINAPI ABIFData_GetCount_##Cat(HABIFDATA data);                                 \
    DWORD WINAPI ABIFData_SetLimit_##Cat(HABIFDATA data, LONG limit);

extern "C" {
ABIF_CATEGORY_EXPORTS(MyFax, CAbifMyFaxData)
ABIF_CATEGORY_EXPORTS(MyFaxGroup, CAbifMyFaxGroupData)
ABIF_CATEGORY_EXPORTS(Fax, CAbifFaxData)
ABIF_CATEGORY_EXPORTS(FaxGroup, CAbifFaxGroupData)
ABIF_CATEGORY_EXPORTS(EMail, CAbifEMailData)
ABIF_CATEGORY_EXPORTS(EMailGroup, CAbifEMailGroupData)
ABIF_CATEGORY_EXPORTS(ServerAddress, CAbifServerAddressData)
ABIF_CATEGORY_EXPORTS(EMailSubject, CAbifEMailSubjectData)
ABIF_CATEGORY_EXPORTS(EMailBody, CAbifEMailBodyData)

HABIFDATA WINAPI ABIFData_Create(void);
void WINAPI ABIFData_Delete(HABIFDATA data);

// The device calls: deviceName is the caller's buffer of the still-image name; an empty one is
// filled with the default name.
DWORD WINAPI AbifDevice_GetStatus(LPWSTR deviceName, DWORD flags);
DWORD WINAPI AbifDevice_CertificationPassword(LPWSTR deviceName, DWORD flags, LPWSTR passcode);
DWORD WINAPI AbifDevice_ReadData(LPWSTR deviceName, HABIFDATA data, DWORD flags, LPCWSTR passcode);
DWORD WINAPI AbifDevice_UpdateData(LPWSTR deviceName, HABIFDATA original, HABIFDATA edited, HABIFDATA result,
                                   DWORD flags, LPCWSTR passcode);

// The PC-fax categories of the container from a PC-fax book file.
DWORD WINAPI AbifGADFile_Read(LPCWSTR path, HABIFDATA data, DWORD flags);
DWORD WINAPI AbifGADFile_Write(LPCWSTR path, HABIFDATA data, DWORD flags);
DWORD WINAPI AbifGADFile_Update(LPCWSTR path, HABIFDATA base, HABIFDATA edited, HABIFDATA result, DWORD flags);
DWORD WINAPI AbifGADFile_Add(LPCWSTR path, HABIFDATA additions, DWORD flags);
void* WINAPI AbifGADFile_Lock(LPCWSTR path);
void WINAPI AbifGADFile_Unlock(void* lock);

// One category of the container (kind 1 PC-fax entries, 2 device fax, 4 device e-mail) written
// as a CSV file.
DWORD WINAPI Abif_Export(LPCWSTR path, DWORD kind, HABIFDATA data);
// The import wizard over the container: kind the source first offered (0 CSV, 1 address book
// file, 2 MAPI), destinations the set offered (1 device fax alone, 2 PC-fax book, 12 or 14 all).
DWORD WINAPI Abif_Import(DWORD kind, LPCWSTR path, DWORD destinations, HABIFDATA data, DWORD flags);

// The device categories of the container backed up to a file and restored from one.
DWORD WINAPI Abif_PabBackup(LPCWSTR path, HABIFDATA data, DWORD flags);
DWORD WINAPI Abif_PabRestore(LPCWSTR path, HABIFDATA data, DWORD flags);

DWORD WINAPI Abif_Initialize(WORD language);
DWORD WINAPI Abif_SetHelpFileName(LPCWSTR path);

// Blowfish, ECB, little-endian halves. Encode returns the length rounded up to whole blocks.
LONG WINAPI Abif_Encode(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length);
DWORD WINAPI Abif_Decode(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length);
}

#undef ABIF_CATEGORY_EXPORTS
