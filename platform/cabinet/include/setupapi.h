// SetupAPI as Windows' setupapi.dll exports it: INF files and the file queues that install their
// sections; the cabinet iteration, where the caller's
// callback is told of the cabinet and of each file in it and decides file by file whether and
// where it is written; and the device information lists over the devices and interfaces the
// device installation recorded (platform/setupapi).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT(CALLBACK* PSP_FILE_CALLBACK_W)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

#define SPFILENOTIFY_CABINETINFO 0x00000010
#define SPFILENOTIFY_FILEINCABINET 0x00000011
#define SPFILENOTIFY_NEEDNEWCABINET 0x00000012
#define SPFILENOTIFY_FILEEXTRACTED 0x00000013

// Answers to SPFILENOTIFY_FILEINCABINET.
#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2

typedef struct _CABINET_INFO_W {
    PCWSTR CabinetPath;
    PCWSTR CabinetFile;
    PCWSTR DiskName;
    USHORT SetId;
    USHORT CabinetNumber;
} CABINET_INFO_W, *PCABINET_INFO_W;

typedef struct _FILE_IN_CABINET_INFO_W {
    PCWSTR NameInCabinet;
    DWORD FileSize;
    DWORD Win32Error;
    WORD DosDate;
    WORD DosTime;
    WORD DosAttribs;
    WCHAR FullTargetName[MAX_PATH];
} FILE_IN_CABINET_INFO_W, *PFILE_IN_CABINET_INFO_W;

typedef struct _FILEPATHS_W {
    PCWSTR Target;
    PCWSTR Source;
    UINT Win32Error;
    DWORD Flags;
} FILEPATHS_W, *PFILEPATHS_W;

// Iterates a cabinet file: SPFILENOTIFY_CABINETINFO first (Param1 a CABINET_INFO_W), then for
// each file SPFILENOTIFY_FILEINCABINET (Param1 a FILE_IN_CABINET_INFO_W, Param2 the cabinet's
// path). FILEOP_DOIT writes the file to FullTargetName, whose folder must exist, and is followed
// by SPFILENOTIFY_FILEEXTRACTED (Param1 a FILEPATHS_W whose Win32Error tells how the writing
// went); FILEOP_SKIP goes on; FILEOP_ABORT ends the iteration with FALSE and the error the
// callback set. A nonzero answer to the other notifications ends it with FALSE and that error.
// A file is written whole or not at all, owner-only, with the cabinet's date and time; one that
// exists and is read-only is not replaced (ERROR_ACCESS_DENIED). A cabinet that cannot be read
// gives FALSE with ERROR_FILE_NOT_FOUND (missing) or ERROR_INVALID_DATA (no cabinet, or damaged).
WINBASEAPI BOOL WINAPI SetupIterateCabinetW(PCWSTR CabinetFile, DWORD Reserved, PSP_FILE_CALLBACK_W MsgHandler,
                                            PVOID Context);

typedef PVOID HDEVINFO;
typedef PVOID HSPFILEQ;

typedef struct _SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

typedef struct _SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_W {
    DWORD cbSize;
    WCHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_W, *PSP_DEVICE_INTERFACE_DETAIL_DATA_W;

#define SPINT_ACTIVE 0x00000001
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// A list of the recorded devices of an enumerator ("USB", "USBPRINT"; DIGCF_ALLCLASSES), or
// with DIGCF_DEVICEINTERFACE of the interfaces of a class; DIGCF_PRESENT keeps only devices
// present now. INVALID_HANDLE_VALUE with the last error when it cannot be made.
WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags);
// Member n of the list; FALSE with ERROR_NO_MORE_ITEMS past the last.
WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
// A member's instance identifier ("USBPRINT\CorvaneM714e\7&1a2b3c4&0&USB001"); the units it needs,
// its null included, in *RequiredSize; ERROR_INSUFFICIENT_BUFFER when it does not fit.
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstanceIdW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   PWSTR DeviceInstanceId, DWORD DeviceInstanceIdSize, PDWORD RequiredSize);
WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                   const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                                   PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
// An interface's device path; the bytes the detail record needs in *RequiredSize, and
// ERROR_INSUFFICIENT_BUFFER when it is not given room (its cbSize must be the fixed part's size).
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                                        DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                        PSP_DEVINFO_DATA DeviceInfoData);
WINBASEAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

// --- Device installation ---
// Device nodes are kept where Plug and Play keeps them: the instance under Enum\<enumerator>,
// present while its Control subkey is there, its driver's key under Control\Class\{class}\NNNN.
// Writing them takes an elevated administrator, as on Windows.
#define DICD_GENERATE_ID 0x00000001
#define DICD_INHERIT_CLASSDRVS 0x00000002

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_SERVICE 0x00000004
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008
#define SPDRP_DRIVER 0x00000009
#define SPDRP_MFG 0x0000000B
#define SPDRP_FRIENDLYNAME 0x0000000C

typedef UINT DI_FUNCTION;
#define DIF_SELECTDEVICE 0x00000001
#define DIF_INSTALLDEVICE 0x00000002
#define DIF_REMOVE 0x00000005
#define DIF_PROPERTYCHANGE 0x00000012
#define DIF_INSTALLDEVICEFILES 0x00000015
#define DIF_SELECTBESTCOMPATDRV 0x00000017
#define DIF_REGISTERDEVICE 0x00000019
#define DIF_NEWDEVICEWIZARD_FINISHINSTALL 0x0000001E

#define DICS_ENABLE 0x00000001
#define DICS_DISABLE 0x00000002
#define DICS_PROPCHANGE 0x00000003
#define DICS_START 0x00000004
#define DICS_STOP 0x00000005
#define DICS_FLAG_GLOBAL 0x00000001
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002
#define DICS_FLAG_CONFIGGENERAL 0x00000004

#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

#define SPDIT_NODRIVER 0x00000000
#define SPDIT_CLASSDRIVER 0x00000001
#define SPDIT_COMPATDRIVER 0x00000002

#define DI_NEEDRESTART 0x00000080
#define DI_NEEDREBOOT 0x00000100

#define ERROR_NO_ASSOCIATED_CLASS 0xE0000200L
#define ERROR_DEVINST_ALREADY_EXISTS 0xE0000207L
#define ERROR_NO_SUCH_DEVINST 0xE000020BL
#define ERROR_KEY_DOES_NOT_EXIST 0xE0000204L
#define ERROR_INVALID_DEVINST_NAME 0xE0000205L
#define ERROR_INVALID_REG_PROPERTY 0xE0000209L
#define ERROR_INVALID_MACHINENAME 0xE0000220L
#define ERROR_INVALID_CLASS_INSTALLER 0xE000020DL
#define ERROR_DI_DO_DEFAULT 0xE000020EL
#define ERROR_NO_DRIVER_SELECTED 0xE0000203L
#define ERROR_NO_COMPAT_DRIVERS 0xE0000228L
#define ERROR_NO_DEVICE_SELECTED 0xE0000211L

#define SP_MAX_MACHINENAME_LENGTH (MAX_PATH + 3)

typedef struct _SP_CLASSINSTALL_HEADER {
    DWORD cbSize;
    DI_FUNCTION InstallFunction;
} SP_CLASSINSTALL_HEADER, *PSP_CLASSINSTALL_HEADER;

typedef struct _SP_PROPCHANGE_PARAMS {
    SP_CLASSINSTALL_HEADER ClassInstallHeader;
    DWORD StateChange;
    DWORD Scope;
    DWORD HwProfile;
} SP_PROPCHANGE_PARAMS, *PSP_PROPCHANGE_PARAMS;

typedef struct _SP_DEVINSTALL_PARAMS_W {
    DWORD cbSize;
    DWORD Flags;
    DWORD FlagsEx;
    HWND hwndParent;
    PSP_FILE_CALLBACK_W InstallMsgHandler;
    PVOID InstallMsgHandlerContext;
    HSPFILEQ FileQueue;
    ULONG_PTR ClassInstallReserved;
    DWORD Reserved;
    WCHAR DriverPath[MAX_PATH];
} SP_DEVINSTALL_PARAMS_W, *PSP_DEVINSTALL_PARAMS_W;

typedef struct _SP_DEVINFO_LIST_DETAIL_DATA_W {
    DWORD cbSize;
    GUID ClassGuid;
    HANDLE RemoteMachineHandle;
    WCHAR RemoteMachineName[SP_MAX_MACHINENAME_LENGTH];
} SP_DEVINFO_LIST_DETAIL_DATA_W, *PSP_DEVINFO_LIST_DETAIL_DATA_W;

// An empty list; its members may only be of ClassGuid's class when one is given.
WINBASEAPI HDEVINFO WINAPI SetupDiCreateDeviceInfoList(const GUID* ClassGuid, HWND hwndParent);
// As SetupDiGetClassDevsW, added to DeviceInfoSet when one is given; only the local machine.
// No enumerator with DIGCF_ALLCLASSES lists every enumerator's devices; a class without
// DIGCF_ALLCLASSES keeps the devices of that class.
WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsExW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent, DWORD Flags,
                                                  HDEVINFO DeviceInfoSet, PCWSTR MachineName, PVOID Reserved);
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO DeviceInfoSet,
                                                       PSP_DEVINFO_LIST_DETAIL_DATA_W DeviceInfoSetDetailData);
// A new device node, not yet registered (it goes again with its list unless DIF_REGISTERDEVICE
// registers it). DICD_GENERATE_ID makes "ROOT\<DeviceName>\NNNN" of the first free number;
// else DeviceName is the whole instance identifier (ERROR_DEVINST_ALREADY_EXISTS when taken).
WINBASEAPI BOOL WINAPI SetupDiCreateDeviceInfoW(HDEVINFO DeviceInfoSet, PCWSTR DeviceName, const GUID* ClassGuid,
                                                PCWSTR DeviceDescription, HWND hwndParent, DWORD CreationFlags,
                                                PSP_DEVINFO_DATA DeviceInfoData);
// A property's data with its registry type; ERROR_INSUFFICIENT_BUFFER with the bytes it needs,
// ERROR_INVALID_DATA when the device has none.
WINBASEAPI BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, PDWORD PropertyRegDataType,
                                                         PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                         PDWORD RequiredSize);
// Sets a property (a null buffer removes it); the id lists as REG_MULTI_SZ, the rest as REG_SZ.
WINBASEAPI BOOL WINAPI SetupDiSetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, const BYTE* PropertyBuffer,
                                                         DWORD PropertyBufferSize);
// The drivers of the INF store (the INF of DriverPath alone when the device's install
// parameters name one) whose models name one of the device's hardware or compatible ids.
WINBASEAPI BOOL WINAPI SetupDiBuildDriverInfoList(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD DriverType);
// Selects the best of that list: a hardware id before a compatible id, earlier ids before later.
WINBASEAPI BOOL WINAPI SetupDiSelectBestCompatDrv(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData);
WINBASEAPI BOOL WINAPI SetupDiSetClassInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                     PSP_CLASSINSTALL_HEADER ClassInstallParams, DWORD ClassInstallParamsSize);
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                      PSP_DEVINSTALL_PARAMS_W DeviceInstallParams);
WINBASEAPI BOOL WINAPI SetupDiSetDeviceInstallParamsW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                      PSP_DEVINSTALL_PARAMS_W DeviceInstallParams);
// Runs the class installer (the "Image" class has one of its own) and the default action:
// DIF_REGISTERDEVICE makes the node present; DIF_INSTALLDEVICEFILES copies the selected driver's
// files; DIF_INSTALLDEVICE installs it (driver key, its AddReg values, the device's Driver
// property); DIF_REMOVE deletes node and driver key; DIF_PROPERTYCHANGE applies the class install
// parameters' state change (a device that asks for a restart sets DI_NEEDRESTART in its install
// parameters: the host setting M714E_DEVICE_RESTART); DIF_NEWDEVICEWIZARD_FINISHINSTALL has
// nothing to add.
WINBASEAPI BOOL WINAPI SetupDiCallClassInstaller(DI_FUNCTION InstallFunction, HDEVINFO DeviceInfoSet,
                                                 PSP_DEVINFO_DATA DeviceInfoData);
// The device's hardware key (DIREG_DEV: Enum\<id>\Device Parameters) or its driver's key (DIREG_DRV);
// INVALID_HANDLE_VALUE when the device has no driver.
WINBASEAPI HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                                            DWORD HwProfile, DWORD KeyType, REGSAM samDesired);

// --- INF files ---
typedef PVOID HINF;

typedef struct _INFCONTEXT {
    PVOID Inf;
    PVOID CurrentInf;
    UINT Section;
    UINT Line;
} INFCONTEXT, *PINFCONTEXT;

#define INF_STYLE_NONE 0x00000000
#define INF_STYLE_OLDNT 0x00000001
#define INF_STYLE_WIN4 0x00000002

// Windows allows lines of up to this many characters, continuations joined.
#define MAX_INF_STRING_LENGTH 4096

#define ERROR_EXPECTED_SECTION_NAME 0xE0000000L
#define ERROR_BAD_SECTION_NAME_LINE 0xE0000001L
#define ERROR_SECTION_NAME_TOO_LONG 0xE0000002L
#define ERROR_GENERAL_SYNTAX 0xE0000003L
#define ERROR_WRONG_INF_STYLE 0xE0000100L
#define ERROR_SECTION_NOT_FOUND 0xE0000101L
#define ERROR_LINE_NOT_FOUND 0xE0000102L
#define ERROR_CLASS_MISMATCH 0xE0000201L
#define ERROR_INVALID_CLASS 0xE0000206L

// The standard directory ids, and the printer ids an installer sets (66000 the driver folder,
// 66002 the system folder for print monitors).
#define DIRID_ABSOLUTE (-1)
#define DIRID_NULL 0
#define DIRID_SRCPATH 1
#define DIRID_WINDOWS 10
#define DIRID_SYSTEM 11
#define DIRID_DRIVERS 12
#define DIRID_INF 17
#define DIRID_HELP 18
#define DIRID_FONTS 20
#define DIRID_USER 0x8000
#define DIRID_PRINTPROCESSOR 55
#define DIRID_DEFAULT DIRID_SYSTEM

// Opens an INF file (a bare name is looked for in the Windows folder's "inf"); InfClass, when
// given, must equal its [Version] Class; INF_STYLE_WIN4 asks for a Signature of "$Windows NT$" or
// "$Chicago$". A file that cannot be read whole gives INVALID_HANDLE_VALUE with ERROR_GENERAL_SYNTAX
// and the line at fault in *ErrorLine; nothing of it is kept.
WINBASEAPI HINF WINAPI SetupOpenInfFileW(PCWSTR FileName, PCWSTR InfClass, DWORD InfStyle, PUINT ErrorLine);
// Appends an INF file to an open one (null: the files of [Version]'s "LayoutFile"); sections are
// then looked for in each file in the order they were opened.
WINBASEAPI BOOL WINAPI SetupOpenAppendInfFileW(PCWSTR FileName, HINF InfHandle, PUINT ErrorLine);
WINBASEAPI void WINAPI SetupCloseInfFile(HINF InfHandle);
WINBASEAPI BOOL WINAPI SetupFindFirstLineW(HINF InfHandle, PCWSTR Section, PCWSTR Key, PINFCONTEXT Context);
WINBASEAPI BOOL WINAPI SetupFindNextLine(const INFCONTEXT* ContextIn, PINFCONTEXT ContextOut);
WINBASEAPI BOOL WINAPI SetupFindNextMatchLineW(const INFCONTEXT* ContextIn, PCWSTR Key, PINFCONTEXT ContextOut);
WINBASEAPI BOOL WINAPI SetupGetLineTextW(const INFCONTEXT* Context, HINF InfHandle, PCWSTR Section, PCWSTR Key,
                                         PWSTR ReturnBuffer, DWORD ReturnBufferSize, PDWORD RequiredSize);
WINBASEAPI DWORD WINAPI SetupGetFieldCount(const INFCONTEXT* Context);
// Field 0 is the line's key; sizes in characters, the null included.
WINBASEAPI BOOL WINAPI SetupGetStringFieldW(const INFCONTEXT* Context, DWORD FieldIndex, PWSTR ReturnBuffer,
                                            DWORD ReturnBufferSize, PDWORD RequiredSize);
WINBASEAPI BOOL WINAPI SetupGetIntField(const INFCONTEXT* Context, DWORD FieldIndex, PINT IntegerValue);
// Sets a user directory id (DIRID_USER and up, the printer ids among them); a null Directory
// takes it away again.
WINBASEAPI BOOL WINAPI SetupSetDirectoryIdW(HINF InfHandle, DWORD Id, PCWSTR Directory);
WINBASEAPI BOOL WINAPI SetupDiGetINFClassW(PCWSTR InfName, LPGUID ClassGuid, PWSTR ClassName, DWORD ClassNameSize,
                                           PDWORD RequiredSize);

// --- File queues ---
#define SPFILENOTIFY_STARTQUEUE 0x00000001
#define SPFILENOTIFY_ENDQUEUE 0x00000002
#define SPFILENOTIFY_STARTSUBQUEUE 0x00000003
#define SPFILENOTIFY_ENDSUBQUEUE 0x00000004
#define SPFILENOTIFY_STARTCOPY 0x0000000B
#define SPFILENOTIFY_ENDCOPY 0x0000000C
#define SPFILENOTIFY_COPYERROR 0x0000000D
#define SPFILENOTIFY_NEEDMEDIA 0x0000000E
#define SPFILENOTIFY_FILEOPDELAYED 0x00000014

#define FILEOP_COPY 0
#define FILEOP_RENAME 1
#define FILEOP_DELETE 2
#define FILEOP_RETRY FILEOP_DOIT
#define FILEOP_NEWPATH 4

#define SP_COPY_DELETESOURCE 0x0000001
#define SP_COPY_REPLACEONLY 0x0000002
#define SP_COPY_NEWER 0x0000004
#define SP_COPY_NEWER_OR_SAME SP_COPY_NEWER
#define SP_COPY_NOOVERWRITE 0x0000008
#define SP_COPY_NODECOMP 0x0000010
#define SP_COPY_LANGUAGEAWARE 0x0000020
#define SP_COPY_SOURCE_ABSOLUTE 0x0000040
#define SP_COPY_SOURCEPATH_ABSOLUTE 0x0000080
#define SP_COPY_IN_USE_NEEDS_REBOOT 0x0000100
#define SP_COPY_FORCE_IN_USE 0x0000200
#define SP_COPY_NOSKIP 0x0000400
#define SP_COPY_FORCE_NOOVERWRITE 0x0001000
#define SP_COPY_FORCE_NEWER 0x0002000
#define SP_COPY_WARNIFSKIP 0x0004000
#define SP_COPY_NOBROWSE 0x0008000
#define SP_COPY_NEWER_ONLY 0x0010000

#define SPINST_LOGCONFIG 0x00000001
#define SPINST_INIFILES 0x00000002
#define SPINST_REGISTRY 0x00000004
#define SPINST_INI2REG 0x00000008
#define SPINST_FILES 0x00000010
#define SPINST_BITREG 0x00000020
#define SPINST_REGSVR 0x00000040
#define SPINST_UNREGSVR 0x00000080
#define SPINST_PROFILEITEMS 0x00000100
#define SPINST_ALL 0x000001FF

typedef struct _SOURCE_MEDIA_W {
    PCWSTR Reserved;
    PCWSTR Tagfile;
    PCWSTR Description;
    PCWSTR SourcePath;
    PCWSTR SourceFile;
    DWORD Flags;
} SOURCE_MEDIA_W, *PSOURCE_MEDIA_W;

WINBASEAPI HSPFILEQ WINAPI SetupOpenFileQueue(void);
WINBASEAPI BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle);
// Queues the copies of an install section's CopyFiles lines (and of the sections its Include
// and Needs lines bring in), from SourceRootPath or from the cabinet [SourceDisksNames] names.
WINBASEAPI BOOL WINAPI SetupInstallFilesFromInfSectionW(HINF InfHandle, HINF LayoutInfHandle, HSPFILEQ FileQueue,
                                                        PCWSTR SectionName, PCWSTR SourceRootPath, UINT CopyFlags);
// Runs the queue's copies in order, telling the callback of each (start and end of the queue
// and of its copies, errors, delayed copies). A callback answering FILEOP_ABORT stops it with
// FALSE; the files copied before stay.
WINBASEAPI BOOL WINAPI SetupCommitFileQueueW(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_W MsgHandler,
                                             PVOID Context);
WINBASEAPI PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow);
WINBASEAPI void WINAPI SetupTermDefaultQueueCallback(PVOID Context);
WINBASEAPI UINT WINAPI SetupDefaultQueueCallbackW(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);
// Installs what Flags names of a section; here SPINST_FILES, through a queue of its own.
WINBASEAPI BOOL WINAPI SetupInstallFromInfSectionW(HWND Owner, HINF InfHandle, PCWSTR SectionName, UINT Flags,
                                                   HKEY RelativeKeyRoot, PCWSTR SourceRootPath, UINT CopyFlags,
                                                   PSP_FILE_CALLBACK_W MsgHandler, PVOID Context,
                                                   HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData);

#define SPOST_NONE 0
#define SPOST_PATH 1
#define SPOST_URL 2
#define SP_COPY_OEMINF_CATALOG_ONLY 0x0040000
// Stores the INF in the Windows folder's "inf" as oem<n>.inf; one already stored with the same
// bytes is used again. Its path in DestinationInfFileName, its file name component after it.
WINBASEAPI BOOL WINAPI SetupCopyOEMInfW(PCWSTR SourceInfFileName, PCWSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                                        DWORD CopyStyle, PWSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                                        PDWORD RequiredSize, PWSTR* DestinationInfFileNameComponent);

#ifdef __cplusplus
}
#endif
