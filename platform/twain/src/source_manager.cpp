// The source manager of the process (TWAIN_32.DLL): its own states 1 to 3 for each application,
// the sources found as "*.ds" files under the Windows folder's twain_32 tree, ids for
// applications and sources, every other triplet forwarded to the source it names, and the
// sources' notifications turned into posted messages that the application's next
// MSG_PROCESSEVENT reports.
#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

// Posted to an application's window for a source's notification: a number of the range Windows
// keeps for registered messages, which no application uses for its own.
constexpr UINT kNotificationMessage = 0xC7A1;

struct Application {
    TW_IDENTITY identity;
    HWND window = nullptr;
    TW_UINT16 conditionCode = TWCC_SUCCESS;
    size_t nextSource = 0;  // position of GETNEXT in the list of GETFIRST
    std::vector<TW_IDENTITY> listed;
};

struct OpenSource {
    TW_IDENTITY identity;
    HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    TW_UINT32 owner = 0;
};

struct Manager {
    std::recursive_mutex lock;  // a source's notification comes back in from inside its entry
    std::map<TW_UINT32, Application> applications;
    std::map<TW_UINT32, OpenSource> sources;
    TW_UINT32 nextId = 1;
    TW_UINT16 unknownCallerCondition = TWCC_SUCCESS;  // for DAT_STATUS of a caller never opened
};

// An identity's Id by value: the records are packed, and a map takes its key by reference.
TW_UINT32 idOf(const TW_IDENTITY* identity) { return identity->Id; }

Manager& manager() {
    static Manager m;
    return m;
}

std::filesystem::path sourceTree() { return plat::hostPath(u"C:\\Windows") / "twain_32"; }

// The "*.ds" files of the tree in a stable order.
std::vector<std::filesystem::path> sourceFiles() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(sourceTree(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".ds" && it->is_regular_file(ec)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

HMODULE loadSource(const std::filesystem::path& file) {
    return LoadLibraryW(plat::windowsPath(file).c_str());
}

DSENTRYPROC entryOf(HMODULE module) { return reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry")); }

// The identity a source file answers, its Id left 0; false when it is no source.
bool askIdentity(Manager& m, const std::filesystem::path& file, TW_IDENTITY& app, TW_IDENTITY& out) {
    HMODULE module = loadSource(file);
    if (!module) return false;
    bool ok = false;
    auto open = std::find_if(m.sources.begin(), m.sources.end(), [&](const auto& s) { return s.second.module == module; });
    if (open != m.sources.end()) {
        // An open source answers only its own application: its identity is known here.
        out = open->second.identity;
        ok = true;
    } else if (DSENTRYPROC entry = entryOf(module)) {
        ok = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &out) == TWRC_SUCCESS;
    }
    out.Id = 0;
    FreeLibrary(module);
    return ok;
}

std::vector<std::pair<std::filesystem::path, TW_IDENTITY>> listSources(Manager& m, TW_IDENTITY& app) {
    std::vector<std::pair<std::filesystem::path, TW_IDENTITY>> out;
    for (const auto& file : sourceFiles()) {
        TW_IDENTITY identity{};
        if (askIdentity(m, file, app, identity)) out.emplace_back(file, identity);
    }
    return out;
}

TW_UINT16 fail(TW_UINT16& condition, TW_UINT16 code) {
    condition = code;
    return TWRC_FAILURE;
}

bool sameName(const TW_STR32 a, const TW_STR32 b) { return std::strncmp(a, b, sizeof(TW_STR32)) == 0; }

TW_UINT16 openSource(Manager& m, Application& app, pTW_IDENTITY wanted) {
    if (!wanted) return fail(app.conditionCode, TWCC_BADVALUE);
    auto sources = listSources(m, app.identity);
    // An empty name asks for the default source: the first.
    auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) {
        return wanted->ProductName[0] == 0 || sameName(s.second.ProductName, wanted->ProductName);
    });
    if (it == sources.end()) return fail(app.conditionCode, TWCC_NODS);
    // One application at a time: the source another one holds is refused here, before it is
    // asked, so that the application learns why from its own status.
    for (auto& [id, open] : m.sources)
        if (sameName(open.identity.ProductName, it->second.ProductName))
            return fail(app.conditionCode, open.owner == app.identity.Id ? TWCC_SEQERROR : TWCC_MAXCONNECTIONS);
    HMODULE module = loadSource(it->first);
    DSENTRYPROC entry = module ? entryOf(module) : nullptr;
    if (!entry) {
        if (module) FreeLibrary(module);
        return fail(app.conditionCode, TWCC_NODS);
    }
    *wanted = it->second;
    wanted->Id = m.nextId++;
    OpenSource open{*wanted, module, entry, app.identity.Id};
    m.sources[idOf(wanted)] = open;
    const TW_UINT16 rc = entry(&app.identity, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, wanted);
    if (rc != TWRC_SUCCESS) {
        // The reason is the source's; asked before it goes, so the application's status has it.
        TW_STATUS status{};
        app.conditionCode = entry(&app.identity, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS
                                ? status.ConditionCode
                                : TWCC_BUMMER;
        m.sources.erase(idOf(wanted));
        FreeLibrary(module);
        return rc;
    }
    return TWRC_SUCCESS;
}

TW_UINT16 closeSource(Manager& m, Application& app, pTW_IDENTITY source) {
    const bool holdsOne = std::any_of(m.sources.begin(), m.sources.end(),
                                      [&](const auto& s) { return s.second.owner == app.identity.Id; });
    // State 3 has no source to close.
    if (!holdsOne) return fail(app.conditionCode, TWCC_SEQERROR);
    auto it = source ? m.sources.find(idOf(source)) : m.sources.end();
    if (it == m.sources.end() || it->second.owner != app.identity.Id) return fail(app.conditionCode, TWCC_BADDEST);
    const TW_UINT16 rc = it->second.entry(&app.identity, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
    if (rc != TWRC_SUCCESS) return rc;
    HMODULE module = it->second.module;
    m.sources.erase(it);
    FreeLibrary(module);
    return TWRC_SUCCESS;
}

TW_UINT16 identity(Manager& m, Application& app, TW_UINT16 msg, pTW_IDENTITY data) {
    switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
    case MSG_GETDEFAULT:
    case MSG_USERSELECT: {
        if (!data) return fail(app.conditionCode, TWCC_BADVALUE);
        if (msg == MSG_GETFIRST || msg == MSG_GETDEFAULT || msg == MSG_USERSELECT) {
            app.listed.clear();
            for (auto& [file, id] : listSources(m, app.identity)) app.listed.push_back(id);
            app.nextSource = 0;
        }
        if (msg == MSG_GETDEFAULT || msg == MSG_USERSELECT) {
            // No dialog to choose from: the first source is the default.
            if (app.listed.empty()) return fail(app.conditionCode, TWCC_NODS);
            *data = app.listed.front();
            return TWRC_SUCCESS;
        }
        if (app.nextSource >= app.listed.size()) return TWRC_ENDOFLIST;
        *data = app.listed[app.nextSource++];
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: return openSource(m, app, data);
    case MSG_CLOSEDS: return closeSource(m, app, data);
    default: return fail(app.conditionCode, TWCC_BADPROTOCOL);
    }
}

// A source's notification for its application: posted to the application's window.
TW_UINT16 notify(Manager& m, pTW_IDENTITY source, pTW_IDENTITY destination, TW_UINT16 msg) {
    if (!source || !destination || (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ)) return TWRC_FAILURE;
    auto app = m.applications.find(idOf(destination));
    auto open = m.sources.find(idOf(source));
    if (app == m.applications.end() || open == m.sources.end() || open->second.owner != destination->Id)
        return TWRC_FAILURE;
    return PostMessageW(app->second.window, kNotificationMessage, msg, LPARAM(source->Id)) ? TWRC_SUCCESS
                                                                                           : TWRC_FAILURE;
}

TW_UINT16 processEvent(Application& app, OpenSource& source, pTW_EVENT event) {
    if (event && event->pEvent) {
        const MSG* message = static_cast<const MSG*>(event->pEvent);
        if (message->message == kNotificationMessage && message->hwnd == app.window &&
            TW_UINT32(message->lParam) == source.identity.Id) {
            event->TWMessage = TW_UINT16(message->wParam);
            return TWRC_DSEVENT;
        }
    }
    return source.entry(&app.identity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, event);
}

TW_UINT16 entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                TW_MEMREF data) {
    Manager& m = manager();
    std::lock_guard guard(m.lock);
    if (!origin) return TWRC_FAILURE;
    if (dg == DG_CONTROL && dat == DAT_NULL) return notify(m, origin, destination, msg);

    auto found = m.applications.find(idOf(origin));
    if (dg == DG_CONTROL && dat == DAT_PARENT && msg == MSG_OPENDSM) {
        if (found != m.applications.end()) return fail(found->second.conditionCode, TWCC_SEQERROR);
        if (!data || !*static_cast<HWND*>(data)) return fail(m.unknownCallerCondition, TWCC_BADVALUE);
        origin->Id = m.nextId++;
        Application app;
        app.identity = *origin;
        app.window = *static_cast<HWND*>(data);
        m.applications[idOf(origin)] = app;
        return TWRC_SUCCESS;
    }
    if (found == m.applications.end()) {
        // States 1 and 2: only the status of the refusal can be read.
        if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && !destination && data) {
            *static_cast<pTW_STATUS>(data) = TW_STATUS{m.unknownCallerCondition, 0};
            m.unknownCallerCondition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        return fail(m.unknownCallerCondition, TWCC_SEQERROR);
    }
    Application& app = found->second;
    if (!destination) {
        if (dg != DG_CONTROL) return fail(app.conditionCode, TWCC_BADPROTOCOL);
        switch (dat) {
        case DAT_PARENT:
            if (msg != MSG_CLOSEDSM) return fail(app.conditionCode, TWCC_BADPROTOCOL);
            for (auto& [id, open] : m.sources)
                if (open.owner == app.identity.Id) return fail(app.conditionCode, TWCC_SEQERROR);
            m.applications.erase(found);
            return TWRC_SUCCESS;
        case DAT_STATUS:
            if (msg != MSG_GET || !data) return fail(app.conditionCode, TWCC_BADPROTOCOL);
            *static_cast<pTW_STATUS>(data) = TW_STATUS{app.conditionCode, 0};
            app.conditionCode = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        case DAT_IDENTITY: return identity(m, app, msg, static_cast<pTW_IDENTITY>(data));
        default: return fail(app.conditionCode, TWCC_BADPROTOCOL);
        }
    }
    if (dg == DG_CONTROL && dat == DAT_IDENTITY && (msg == MSG_OPENDS || msg == MSG_CLOSEDS))
        return identity(m, app, msg, destination);
    auto source = m.sources.find(idOf(destination));
    if (source == m.sources.end()) return fail(app.conditionCode, TWCC_BADDEST);
    if (msg == MSG_PROCESSEVENT) return processEvent(app, source->second, static_cast<pTW_EVENT>(data));
    return source->second.entry(&app.identity, dg, dat, msg, data);
}

// The manager's trace: one debugger line a call, "TWAIN_32 DG DAT MSG -> RC" in hexadecimal,
// with "DS" before DG for a call that names a destination and the capability after MSG for
// DAT_CAPABILITY, for whoever watches the debugger output.
void trace(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 rc) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "TWAIN_32 %s%04X %04X %04X", toSource ? "DS " : "", unsigned(dg),
                                unsigned(dat), unsigned(msg));
    char cap[16] = "";
    if (dat == DAT_CAPABILITY && data) std::snprintf(cap, sizeof cap, " %04X", unsigned(static_cast<pTW_CAPABILITY>(data)->Cap));
    std::snprintf(line + n, sizeof line - size_t(n), "%s -> %u\n", cap, unsigned(rc));
    OutputDebugStringA(line);
}

}  // namespace

extern "C" __declspec(dllexport) TW_UINT16 WINAPI DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                                            TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    TW_UINT16 rc = TWRC_FAILURE;
    try {
        rc = entry(pOrigin, pDest, DG, DAT, MSG, pData);
    } catch (...) {
    }
    trace(pDest != nullptr, DG, DAT, MSG, pData, rc);
    return rc;
}
