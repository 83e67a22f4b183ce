// drvui's document events. Find, create and delete hold the list's lock while they walk or
// change it; a handler then uses its state without it, as all events of one DC come on the
// application's printing thread.
#include "doc_events.h"

#include <wingdi.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>

#include "app_devmode.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "devmode_upgrade.h"
#include "drv_platform.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
#include "fax_file.h"
#include "job_time.h"
#include "module_paths.h"
#include "overlay_print.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "temp_files.h"
#include "wtext.h"

namespace {

constexpr WORD kJobKindFax = 5;
constexpr int kStoreKindDefault = 2, kStoreKindUser = 3;
constexpr WORD kFormNone = 256, kMarginNone = 46;
constexpr WORD kBracketOpen = 0, kBracketClose = 1;

CRITICAL_SECTION g_lock;
bool g_lockMade = false;
DocEventState* g_head = nullptr;

struct Locked {
    Locked() { EnterCriticalSection(&g_lock); }
    ~Locked() { LeaveCriticalSection(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// The renderer's current device mode into the state.
bool readDevmode(HDC dc, DocEventState* state) {
    return DocEvent_Escape(dc, kEscReadDevmode, 0, nullptr, sizeof state->devmode, &state->devmode);
}

// This module once more, by its own full name, so that it stays loaded while the DC lives.
HMODULE referenceSelf() {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(Module_GetInstance(), path, MAX_PATH);
    return n && n < MAX_PATH ? Isolation_LoadLibrary(path) : nullptr;
}

}  // namespace

void DocEvent_Initialize() {
    if (g_lockMade) return;
    InitializeCriticalSection(&g_lock);
    g_lockMade = true;
}

void DocEvent_Terminate() {
    if (!g_lockMade) return;
    DeleteCriticalSection(&g_lock);
    g_lockMade = false;
}

bool DocEvent_Escape(HDC dc, ULONG code, DWORD inSize, const void* in, DWORD outSize, void* out) {
    return dc && ExtEscape(dc, int(code), int(inSize), static_cast<LPCSTR>(in), int(outSize),
                           static_cast<LPSTR>(out)) > 0;
}

DocEventState* DocEvent_CreateState(HANDLE printer) {
    auto* state = static_cast<DocEventState*>(Mem_Alloc(sizeof(DocEventState)));
    if (!state) return nullptr;
    state->printer = printer;
    DocEvent_ResetJob(state);
    state->moduleReference = referenceSelf();
    Locked hold;
    state->next = g_head;
    g_head = state;
    return state;
}

DocEventState* DocEvent_FindState(HANDLE printer) {
    Locked hold;
    for (DocEventState* s = g_head; s; s = s->next)
        if (s->printer == printer) return s;
    return nullptr;
}

int DocEvent_DeleteState(HANDLE printer) {
    DocEventState* found = nullptr;
    {
        Locked hold;
        for (DocEventState** link = &g_head; *link; link = &(*link)->next)
            if ((*link)->printer == printer) {
                found = *link;
                *link = found->next;
                break;
            }
    }
    if (!found) return 1;
    DocEvent_FreeJob(found);
    if (found->moduleReference) FreeLibrary(found->moduleReference);
    Mem_Free(found);
    return 1;
}

void DocEvent_FreeJob(DocEventState* state) {
    Mem_Free(state->copyRecords);
    Mem_Free(state->ownerRecords);
    Mem_Free(state->faxData);
    Mem_Free(state->extra);
    Mem_Free(state->readBack);
    state->copyRecords = state->ownerRecords = state->faxData = nullptr;
    state->extra = state->readBack = nullptr;
    state->copyRecordsSize = state->faxDataSize = state->extraSize = state->readBackSize = 0;
    // Only a file the sheet made in the temporary folder is the job's to delete.
    if (FaxFile_IsOurs(state->faxDataFile)) (void)File_Delete(state->faxDataFile);
    state->faxDataFile[0] = 0;
}

void DocEvent_ResetJob(DocEventState* state) {
    state->started = state->faxJob = state->blocksPending = state->warningConfirmed = 0;
    std::memset(state->documentName, 0, sizeof state->documentName);
    std::memset(state->userName, 0, sizeof state->userName);
    std::memset(state->printInfo, 0, 4);
    state->faxDataSize = 0;
    state->faxData = nullptr;
    state->faxDataFile[0] = 0;
    std::memset(state->rendererRecord, 0, sizeof state->rendererRecord);
    std::memset(state->docRecord, 0, sizeof state->docRecord);
    state->extraSize = state->readBackSize = 0;
    state->extra = state->readBack = nullptr;
    state->pageRecordKnown = 0;
}

int DocEvent_OnStartDoc(HANDLE printer, HDC dc, const DOCINFOW* info) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!dc || !state) return -1;
    DocEvent_FreeJob(state);
    DocEvent_ResetJob(state);
    state->started = 1;
    if (!DocEvent_Escape(dc, kEscUiStarted, sizeof state->started, &state->started, 0, nullptr) ||
        !readDevmode(dc, state))
        return -1;
    if (info && info->lpszDocName)
        for (DWORD i = 0; i + 1 < kDocNameChars && info->lpszDocName[i]; ++i) state->documentName[i] = info->lpszDocName[i];
    if (info && !DocEvent_FillDocRecord(printer, info, state->docRecord)) return -1;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return -1;
    int result = -1;
    DWORD userSize = kUserNameChars;
    // A name that could not be read is "UnknownUser", which the job still prints under.
    (void)User_GetLogonName(state->userName, &userSize);
    if (PrinterData_GetUpgraded(printer, &state->printerSettings, description) &&
        DocEvent_Escape(dc, kEscReadExtState, 0, nullptr, kRendererRecordSize, state->rendererRecord))
        result = 1;
    DrvDevmode* devmode = &state->devmode;
    PrinterDataBlock* settings = &state->printerSettings;
    if (result == 1) {
        // A block the renderer kept from an earlier job on this DC comes back with the extra block.
        const WORD askSize = 0, askBlock = 1;
        DWORD size = 0;
        if (DocEvent_Escape(dc, kEscReadBlock, sizeof askSize, &askSize, sizeof size, &size) && size) {
            void* block = Mem_Alloc(size);
            if (block && DocEvent_Escape(dc, kEscReadBlock, sizeof askBlock, &askBlock, size, block)) {
                Mem_Free(state->readBack);
                state->readBack = block;
                state->readBackSize = size;
            } else {
                Mem_Free(block);
            }
        }
        TempFile_Cleanup(description, nullptr, nullptr);
        const bool wanted = state->readBack || JobSetting_Number(devmode, settings, kFidAuxBlockOn, 0) != 0;
        const WCHAR* file = JobSetting_Text(devmode, settings, kFidDocPropFile);
        const int kind =
            JobSetting_Number(devmode, settings, kFidPerUserMode, 0) == 1 ? kStoreKindUser : kStoreKindDefault;
        void* extra = nullptr;
        DWORD extraSize = 0;
        if (PrivBlocks_Load(printer, description, file && Path_IsUsableFile(file) ? file : nullptr, kind, nullptr,
                            devmode->ndev, wanted ? &extra : nullptr, wanted ? &extraSize : nullptr) != 1)
            (void)Ndev_LoadDefaults(printer, devmode->ndev);
        if (wanted) {
            state->extra = extra;
            state->extraSize = extraSize;
            if (!state->extra && state->readBack) {
                state->extra = Mem_Alloc(state->readBackSize);
                if (state->extra) {
                    std::memcpy(state->extra, state->readBack, state->readBackSize);
                    state->extraSize = state->readBackSize;
                }
            }
            const WCHAR* firstReader = JobSetting_Text(devmode, settings, kFidModelName);
            if (!description->main || !firstReader) result = -1;
        }
    }
    if (result == 1 && !DocEvent_Escape(dc, kEscFaxFlag, 0, nullptr, sizeof state->faxJob, &state->faxJob)) result = -1;
    if (result == 1 && state->faxJob && JobSetting_Number(devmode, settings, kFidJobType, 0) == kJobKindFax &&
        DocEvent_RunFaxSheet(printer, dc, state, description) != 1)
        result = -1;
    // A job that needs a user identification without one fails here, before any page.
    if (result == 1 && DocEvent_CheckUserId(dc, printer, state) != 1) result = -1;
    if (result == 1 && DocEvent_RunAccountDialogs(printer, dc, state, description) == -1) result = -1;
    if (result == 1) {
        (void)Job_AdjustSettings(description, devmode, settings);
        if (!DocEvent_Escape(dc, kEscWriteDevmode, sizeof *devmode, devmode, 0, nullptr)) result = -1;
    }
    if (result == 1 && PrintInfo_Build(state->printInfo, printer, dc, devmode, settings, state->documentName,
                                       description) == -1)
        result = -1;
    (void)Ddd_Close(description);
    return result;
}

int DocEvent_OnStartPage(HANDLE printer, HDC dc) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!dc || !state || !readDevmode(dc, state)) return -1;
    const WORD paper = WORD(JobSetting_Number(&state->devmode, &state->printerSettings, kFidPaperSize, 0));
    const WORD stored = JobSetting_Number(&state->devmode, &state->printerSettings, kFidStoredMargins, 0) ? 1 : 0;
    WORD* record = state->pageRecord;
    if (!state->pageRecordKnown || state->pageRecordPaper != paper || state->pageRecordStored != stored) {
        const WORD none[kPageRecordSize / sizeof(WORD)] = {kFormNone, kMarginNone, kMarginNone, kMarginNone, kMarginNone};
        std::memcpy(record, none, sizeof none);
        WORD form = 0;
        if (FormList_FindUsable(printer, paper, &form) == 1) {
            WORD margins[4] = {};
            if (PaperMargin_GetForForm(printer, form, stored, margins) == 0) {
                record[0] = form;
                std::memcpy(record + 1, margins, sizeof margins);
            }
        }
        state->pageRecordKnown = 1;
        state->pageRecordPaper = paper;
        state->pageRecordStored = stored;
    }
    return DocEvent_Escape(dc, kEscPageRecord, kPageRecordSize, record, 0, nullptr) ? 1 : -1;
}

int DocEvent_OnEndPage(HANDLE printer, HDC dc, DWORD endOfDocument) {
    BYTE query[kOverlayQuerySize] = {};
    if (!DocEvent_Escape(dc, kEscOverlayQuery, sizeof endOfDocument, &endOfDocument, sizeof query, query)) return 1;
    DWORD due = 0, onPage = 0, info = 0;
    std::memcpy(&due, query, 4);
    std::memcpy(&onPage, query + 4, 4);
    std::memcpy(&info, query + 8, 4);
    if (!due && !onPage && !info) return 1;
    DocEventState* state = DocEvent_FindState(printer);
    if (!state || !readDevmode(dc, state)) return 1;
    OverlayPage page{};
    std::memcpy(page.printable, query + 12, sizeof page.printable);
    std::memcpy(page.whole, query + 28, sizeof page.whole);
    int result = 1;
    bool started = false;
    if (onPage) result = Stamp_DrawOnPage(dc, &state->devmode, &state->printerSettings, &page);
    if (due) {
        if (endOfDocument) started = StartPage(dc) > 0;
        result = Stamp_DrawOnPage(dc, &state->devmode, &state->printerSettings, &page);
    }
    if (info) {
        if (endOfDocument && !started) started = StartPage(dc) > 0;
        result = PrintInfo_DrawOnPage(dc, &state->devmode, &state->printerSettings, &page);
    }
    if (started) (void)EndPage(dc);
    return result;
}

int DocEvent_SendJobData(HANDLE printer, HDC dc) {
    DocEventState* state = DocEvent_FindState(printer);
    if (!state) return -1;
    if (!state->started) return 1;
    (void)readDevmode(dc, state);
    int result = DocEvent_BuildCopyRecords(printer, dc);
    auto send = [&](ULONG code, DWORD size, const void* data) {
        if (!DocEvent_Escape(dc, code, size, data, 0, nullptr)) result = -1;
    };
    send(kEscBlockBracket, sizeof kBracketOpen, &kBracketOpen);
    if (DddHandle* description = Ddd_Open(printer)) {
        const int byCountry = Ddd_HasCapability(description, CapBit(kCapCountryPaper)) ? 1 : 0;
        const WORD region = WORD(Locale_GetPaperRegion(byCountry));
        (void)Ddd_Close(description);
        send(kEscPaperRegion, sizeof region, &region);
    } else {
        result = -1;
    }
    send(kEscDocumentName, sizeof state->documentName, state->documentName);
    send(kEscWriteDevmode, sizeof state->devmode, &state->devmode);
    send(kEscWritePrinterData, sizeof state->printerSettings, &state->printerSettings);
    send(kEscWriteJobData, sizeof state->printInfo, state->printInfo);
    send(kEscWriteExtState, sizeof state->rendererRecord, state->rendererRecord);
    if (state->warningConfirmed) send(kEscSharedWarning, sizeof state->warningConfirmed, &state->warningConfirmed);
    if (state->faxJob) send(kEscFaxData, state->faxDataSize, state->faxData);
    if (state->copyRecords) send(kEscCopyRecords, state->copyRecordsSize, state->copyRecords);
    send(kEscDocRecord, sizeof state->docRecord, state->docRecord);
    send(kEscBlockBracket, sizeof kBracketClose, &kBracketClose);
    return result;
}

int DocEvent_Dispatch(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    if (!printer) return DOCUMENTEVENT_FAILURE;
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        const auto* pre = inSize >= sizeof(DOCEVENT_CREATEDCPRE) ? static_cast<const DOCEVENT_CREATEDCPRE*>(in) : nullptr;
        if (!out || outSize < sizeof(DEVMODEW*)) return DOCUMENTEVENT_FAILURE;
        if (DocEvent_OnCreateDc(printer, pre ? pre->pdm : nullptr, static_cast<DEVMODEW**>(out)) != 1)
            return DOCUMENTEVENT_FAILURE;
        return DocEvent_CreateState(printer) ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
    }
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: {
        if (in && inSize >= sizeof(DEVMODEW*)) {
            DEVMODEW** given = static_cast<DEVMODEW**>(in);
            Mem_Free(*given);
            *given = nullptr;
        }
        return event == DOCUMENTEVENT_CREATEDCPOST ? DOCUMENTEVENT_SUCCESS : DocEvent_SendJobData(printer, dc);
    }
    case DOCUMENTEVENT_RESETDCPRE: {
        const DEVMODEW* asked = in && inSize >= sizeof(DEVMODEW*) ? *static_cast<DEVMODEW* const*>(in) : nullptr;
        if (!out || outSize < sizeof(DEVMODEW*)) return DOCUMENTEVENT_FAILURE;
        return DocEvent_OnCreateDc(printer, asked, static_cast<DEVMODEW**>(out));
    }
    case DOCUMENTEVENT_STARTDOC: {
        const DOCINFOW* info = in && inSize >= sizeof(DOCINFOW*) ? *static_cast<DOCINFOW* const*>(in) : nullptr;
        return DocEvent_OnStartDoc(printer, dc, info);
    }
    case DOCUMENTEVENT_STARTPAGE: return DocEvent_OnStartPage(printer, dc);
    case DOCUMENTEVENT_ENDPAGE: return dc ? DocEvent_OnEndPage(printer, dc, 0) : DOCUMENTEVENT_FAILURE;
    case DOCUMENTEVENT_ENDDOC: return dc ? DocEvent_OnEndPage(printer, dc, 1) : DOCUMENTEVENT_FAILURE;
    case DOCUMENTEVENT_DELETEDC: return DocEvent_DeleteState(printer);
    case DOCUMENTEVENT_STARTDOCPOST: {
        if (!dc) return DOCUMENTEVENT_FAILURE;
        int result = DocEvent_ConfirmFax(printer, dc);
        if (result == 1) result = DocEvent_LoadFaxData(printer);
        if (result == 1) (void)DocEvent_BuildFaxRecipients(printer);
        if (result == 1) result = DocEvent_SendJobData(printer, dc);
        return result;
    }
    default: return DOCUMENTEVENT_UNSUPPORTED;
    }
}
