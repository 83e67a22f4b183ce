// Events, mutexes and semaphores: their rules of signalling and acquisition, named or not, and
// the calls that create, open and signal them.
#include <algorithm>
#include <vector>

#include "sync_internal.h"
#include "win/text.h"

namespace plat::sync {

std::mutex& dispatchMutex() {
    static auto* m = new std::mutex;  // never destroyed: threads may still wait during exit
    return *m;
}

std::condition_variable& dispatchCond() {
    static auto* c = new std::condition_variable;
    return *c;
}

ObjectPtr objectFor(HANDLE h) {
    ObjectPtr obj = lookupHandleAs<SyncObject>(h);
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

static bool owns(const ObjState& s, const Me& who) { return s.ownerPid == who.pid && s.ownerTid == who.tid; }

bool ready(ObjState& s, const Me& who, uint64_t snap) {
    switch (static_cast<Kind>(s.kind)) {
    case Kind::Event:
        return s.signalled || (snap < s.pulseGen && (s.manualReset || s.pulseTokens > 0));
    case Kind::Thread:
        return s.signalled != 0;
    case Kind::Semaphore:
        return s.count > 0;
    case Kind::Section:
        return false;  // no handle of a section is waited on
    case Kind::Mutex:
        if (s.ownerPid == 0 || owns(s, who)) return true;
        if (s.ownerPid != who.pid && !processAlive(s.ownerPid, s.ownerStart)) {
            // Its owner's process ended without releasing it: free, and tell the next owner.
            s.ownerPid = s.ownerTid = 0;
            s.recursion = 0;
            s.abandoned = 1;
            return true;
        }
        return false;
    }
    return false;
}

bool acquire(const ObjectPtr& obj, const Me& who, uint64_t snap) {
    ObjState& s = obj->state();
    switch (static_cast<Kind>(s.kind)) {
    case Kind::Event:
        if (s.signalled) {
            if (!s.manualReset) s.signalled = 0;
        } else if (!s.manualReset && snap < s.pulseGen && s.pulseTokens > 0) {
            --s.pulseTokens;
        }
        return false;
    case Kind::Thread:
    case Kind::Section:
        return false;
    case Kind::Semaphore:
        --s.count;
        return false;
    case Kind::Mutex: {
        if (owns(s, who)) {
            ++s.recursion;
            return false;
        }
        bool abandoned = s.abandoned != 0;
        s.ownerPid = who.pid;
        s.ownerTid = who.tid;
        s.ownerStart = who.start;
        s.recursion = 1;
        s.abandoned = 0;
        noteOwned(obj);
        return abandoned;
    }
    }
    return false;
}

DWORD setEventLocked(ObjState& s) {
    s.signalled = 1;
    return 0;
}

DWORD releaseMutexLocked(const ObjectPtr& obj, const Me& who) {
    ObjState& s = obj->state();
    if (!owns(s, who)) return ERROR_NOT_OWNER;
    if (--s.recursion == 0) {
        s.ownerPid = s.ownerTid = 0;
        s.ownerStart = 0;
        noteReleased(obj);
        obj->notify();
    }
    return 0;
}

DWORD releaseSemaphoreLocked(ObjState& s, LONG n, LONG* previous) {
    if (n <= 0) return ERROR_INVALID_PARAMETER;
    if (static_cast<int64_t>(s.count) + n > s.maximum) return ERROR_TOO_MANY_POSTS;
    if (previous) *previous = s.count;
    s.count += n;
    return 0;
}

// --- Ownership a thread holds, for abandonment when it ends ---

namespace {
struct OwnedMutexes {
    std::vector<ObjectPtr> list;
    ~OwnedMutexes() { abandonOwnedByThisThread(); }
};
thread_local OwnedMutexes t_owned;
thread_local std::vector<ObjectPtr> t_released;

bool sameMutex(const ObjectPtr& a, const ObjectPtr& b) {
    // Two handles to one named mutex are two mappings of the same file.
    return a == b || (a->isNamed() && a->domainKey() == b->domainKey());
}
}  // namespace

void noteOwned(const ObjectPtr& obj) { t_owned.list.push_back(obj); }

void noteReleased(const ObjectPtr& obj) {
    auto& l = t_owned.list;
    auto it = std::find_if(l.begin(), l.end(), [&](const ObjectPtr& o) { return sameMutex(o, obj); });
    if (it != l.end()) {
        t_released.push_back(std::move(*it));
        l.erase(it);
    }
}

void dropReleased() { t_released.clear(); }

void abandonOwnedByThisThread() {
    std::vector<ObjectPtr> owned;
    owned.swap(t_owned.list);
    Me who = me();
    for (const ObjectPtr& obj : owned) {
        obj->lock();
        ObjState& s = obj->state();
        if (owns(s, who)) {
            s.ownerPid = s.ownerTid = 0;
            s.ownerStart = 0;
            s.recursion = 0;
            s.abandoned = 1;
            obj->notify();
        }
        obj->unlock();
    }
}

}  // namespace plat::sync

using namespace plat::sync;

namespace {

// Splits off the namespace prefix; an error code for a name no object can have, else 0.
DWORD objectName(LPCWSTR name, std::u16string_view* out) {
    std::u16string_view n(name);
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
        if (n.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), n.begin(), [](char16_t a, char16_t b) {
                auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
                return lower(a) == lower(b);
            })) {
            n.remove_prefix(prefix.size());
            break;
        }
    }
    if (n.empty()) return ERROR_INVALID_NAME;
    if (n.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (n.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;  // no such namespace
    *out = n;
    return 0;
}

// Creates (or, with create false, opens) an object; the handle or NULL with the last error set.
HANDLE makeObject(Kind kind, LPCWSTR name, const ObjState& init, bool create, bool initialOwner) {
    ObjState st = init;
    st.kind = static_cast<uint32_t>(kind);
    Me who = me();
    if (initialOwner) {
        st.ownerPid = who.pid;
        st.ownerTid = who.tid;
        st.ownerStart = who.start;
        st.recursion = 1;
    }
    ObjectPtr obj;
    bool existed = false;
    if (!name || !*name) {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        obj = std::make_shared<SyncObject>(kind);
        obj->state() = st;
    } else {
        std::u16string_view n;
        if (DWORD err = objectName(name, &n)) {
            SetLastError(err);
            return nullptr;
        }
        obj = createNamed(kind, n, st, create, &existed);
        if (!obj) return nullptr;
    }
    if (initialOwner && !existed) noteOwned(obj);
    HANDLE h = plat::registerHandle(obj);
    SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Object names of the A calls are in the ANSI code page.
std::u16string narrowName(LPCSTR name) {
    if (!name) return std::u16string();
    int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (n <= 0) return std::u16string();
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

ObjectPtr objectOfKind(HANDLE h, Kind kind) {
    ObjectPtr obj = objectFor(h);
    if (obj && obj->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return obj;
}

template <class F>
BOOL withEvent(HANDLE h, F&& f) {
    ObjectPtr obj = objectOfKind(h, Kind::Event);
    if (!obj) return FALSE;
    obj->lock();
    f(obj->state());
    obj->notify();
    obj->unlock();
    return TRUE;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    ObjState st{};
    st.manualReset = bManualReset ? 1 : 0;
    st.signalled = bInitialState ? 1 : 0;
    return makeObject(Kind::Event, lpName, st, true, false);
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return CreateEventW(sa, bManualReset, bInitialState, lpName ? n.c_str() : nullptr);
}

HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES sa, LPCWSTR lpName, DWORD dwFlags, DWORD) {
    if (dwFlags & ~DWORD(CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEventW(sa, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0, (dwFlags & CREATE_EVENT_INITIAL_SET) != 0,
                        lpName);
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR lpName) {
    return makeObject(Kind::Event, lpName, ObjState{}, false, false);
}

HANDLE WINAPI OpenEventA(DWORD access, BOOL inherit, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return OpenEventW(access, inherit, lpName ? n.c_str() : nullptr);
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
    return withEvent(hEvent, [](ObjState& s) { setEventLocked(s); });
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
    return withEvent(hEvent, [](ObjState& s) { s.signalled = 0; });
}

BOOL WINAPI PulseEvent(HANDLE hEvent) {
    return withEvent(hEvent, [](ObjState& s) {
        ++s.pulseGen;
        if (!s.manualReset && s.waiters > s.pulseTokens) ++s.pulseTokens;
        s.signalled = 0;
    });
}

HANDLE WINAPI CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD) {
    return CreateMutexW(lpMutexAttributes, (dwFlags & CREATE_MUTEX_INITIAL_OWNER) ? TRUE : FALSE, lpName);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    return makeObject(Kind::Mutex, lpName, ObjState{}, true, bInitialOwner != 0);
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL bInitialOwner, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return CreateMutexW(sa, bInitialOwner, lpName ? n.c_str() : nullptr);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
    return makeObject(Kind::Mutex, lpName, ObjState{}, false, false);
}

HANDLE WINAPI OpenMutexA(DWORD access, BOOL inherit, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return OpenMutexW(access, inherit, lpName ? n.c_str() : nullptr);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    ObjectPtr obj = objectOfKind(hMutex, Kind::Mutex);
    if (!obj) return FALSE;
    obj->lock();
    DWORD err = releaseMutexLocked(obj, me());
    obj->unlock();
    dropReleased();
    if (err) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ObjState st{};
    st.count = lInitialCount;
    st.maximum = lMaximumCount;
    return makeObject(Kind::Semaphore, lpName, st, true, false);
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return CreateSemaphoreW(sa, lInitialCount, lMaximumCount, lpName ? n.c_str() : nullptr);
}

HANDLE WINAPI OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName) {
    return makeObject(Kind::Semaphore, lpName, ObjState{}, false, false);
}

HANDLE WINAPI OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR lpName) {
    std::u16string n = narrowName(lpName);
    return OpenSemaphoreW(access, inherit, lpName ? n.c_str() : nullptr);
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
    ObjectPtr obj = objectOfKind(hSemaphore, Kind::Semaphore);
    if (!obj) return FALSE;
    obj->lock();
    DWORD err = releaseSemaphoreLocked(obj->state(), lReleaseCount, lpPreviousCount);
    if (!err) obj->notify();
    obj->unlock();
    if (err) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
