// Key handles, the predefined roots and the merged classes view.
#include "regview.h"

#include "reg_system.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "win/plat.h"

namespace reg {

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KeyObject>> keys;
    // Away from kernel handle values so that a key handle passed to CloseHandle by mistake
    // closes nothing.
    uintptr_t next = 0x10000000;
};

HandleTable& table() {
    static HandleTable* t = new HandleTable;  // never destroyed: keys may be closed during exit
    return *t;
}

bool isPredefined(HKEY h) {
    return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS ||
           h == HKEY_CURRENT_CONFIG;
}

// The top-level keys the roots live under, and where each root sits.
using Path = std::vector<std::u16string>;
Path machinePath() { return {u"MACHINE"}; }
Path usersPath() { return {u"USER"}; }
Path currentUserPath() { return {u"USER", plat::hostUserName()}; }
Path currentConfigPath() { return {u"MACHINE", u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}; }
Path machineClassesPath() { return {u"MACHINE", u"Software", u"Classes"}; }
Path userClassesPath() {
    Path p = currentUserPath();
    p.push_back(u"Software");
    p.push_back(u"Classes");
    return p;
}

// The key at a path from the top, created when `create`; 0 when missing.
int64_t resolve(Db& db, const Path& path, bool create) {
    int64_t id = 0;
    for (const auto& name : path) {
        int64_t child = db.findChild(id, name);
        if (!child) {
            if (!create) return 0;
            child = db.createChild(id, name);
        }
        id = child;
    }
    return id;
}

int64_t rootOrMissing(Db& db, const Path& path, bool write) {
    int64_t id = resolve(db, path, write);
    if (!id) fail(kRootMissing);
    return id;
}

bool lessFolded(const std::u16string& a, const std::u16string& b) { return foldName(a) < foldName(b); }

}  // namespace

REGSAM grantedAccess(REGSAM desired) {
    REGSAM granted = desired & ~(KEY_WOW64_RES | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL |
                                 MAXIMUM_ALLOWED);
    if (desired & GENERIC_READ) granted |= KEY_READ;
    if (desired & GENERIC_WRITE) granted |= KEY_WRITE;
    if (desired & GENERIC_EXECUTE) granted |= KEY_EXECUTE;
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= KEY_ALL_ACCESS;
    return granted;
}

namespace {

thread_local int systemScopes = 0;

// The rights that change a key or what it holds.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

}  // namespace

bool mayWrite(const KeyObject& k) { return !k.machine || k.system || plat::hostUserIsAdministrator(); }

LONG machineAccess(const KeyObject& parent, REGSAM desired, REGSAM* granted) {
    *granted = grantedAccess(desired);
    KeyObject child;
    child.machine = parent.machine;
    child.system = parent.system || systemScopes > 0;
    if (mayWrite(child) || !(*granted & kWriteRights)) return ERROR_SUCCESS;
    if (!(desired & (MAXIMUM_ALLOWED | GENERIC_ALL))) return ERROR_ACCESS_DENIED;
    *granted &= ~kWriteRights;
    return ERROR_SUCCESS;
}

HKEY newHandle(std::shared_ptr<Db> db, const View& v, REGSAM access, const KeyObject& parent) {
    auto obj = std::make_shared<KeyObject>();
    obj->db = std::move(db);
    obj->access = access;
    obj->machine = parent.machine;
    obj->system = parent.system || systemScopes > 0;
    if (v.classesRoot) {
        obj->root = HKEY_CLASSES_ROOT;
    } else {
        obj->main = v.main;
        obj->user = v.user;
        obj->classes = v.classes;
    }
    auto& t = table();
    std::lock_guard g(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.keys.emplace(value, std::move(obj));
    return reinterpret_cast<HKEY>(value);
}

bool closeHandle(HKEY h) {
    std::shared_ptr<KeyObject> obj;  // released outside the table's lock
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.keys.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.keys.end()) return false;
    obj = std::move(it->second);
    t.keys.erase(it);
    return true;
}

LONG openKey(HKEY h, OpenedKey* out) {
    if (isPredefined(h)) {
        try {
            auto obj = std::make_shared<KeyObject>();
            obj->db = Db::current();
            obj->access = KEY_ALL_ACCESS;
            obj->root = h;
            obj->machine = h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_CONFIG;
            obj->system = systemScopes > 0;
            out->obj = std::move(obj);
        } catch (const Failure& f) {
            return f.code;
        } catch (const std::bad_alloc&) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        return ERROR_SUCCESS;
    }
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.keys.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.keys.end()) return ERROR_INVALID_HANDLE;
    out->obj = it->second;
    return ERROR_SUCCESS;
}

View liveView(const KeyObject& k, bool write) {
    Db& db = *k.db;
    View v;
    v.db = &db;
    if (k.root) {
        if (k.root == HKEY_CLASSES_ROOT) {
            v.classes = v.classesRoot = true;
            v.main = rootOrMissing(db, machineClassesPath(), write);
            v.user = rootOrMissing(db, userClassesPath(), write);
        } else if (k.root == HKEY_LOCAL_MACHINE) {
            v.main = rootOrMissing(db, machinePath(), write);
        } else if (k.root == HKEY_USERS) {
            v.main = rootOrMissing(db, usersPath(), write);
        } else if (k.root == HKEY_CURRENT_USER) {
            v.main = rootOrMissing(db, currentUserPath(), write);
        } else {
            v.main = rootOrMissing(db, currentConfigPath(), write);
        }
        return v;
    }
    v.classes = k.classes;
    v.main = k.main && db.keyExists(k.main) ? k.main : 0;
    v.user = k.user && db.keyExists(k.user) ? k.user : 0;
    if (!v.exists()) fail(ERROR_KEY_DELETED);
    return v;
}

void ensureRoots(Db& db) {
    Db::Txn txn(db, true);
    for (const auto& p : {machinePath(), usersPath(), currentUserPath(), currentConfigPath(), machineClassesPath(),
                          userClassesPath()})
        resolve(db, p, true);
    txn.commit();
}

std::vector<std::u16string_view> splitPath(const WCHAR* path, bool forCreate) {
    std::vector<std::u16string_view> out;
    if (!path) return out;
    std::u16string_view rest(path);
    if (forCreate && !rest.empty() && rest.front() == u'\\') fail(ERROR_BAD_PATHNAME);
    while (!rest.empty()) {
        size_t cut = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        if (part.empty()) continue;
        if (part.size() > kMaxKeyName) fail(ERROR_INVALID_PARAMETER);
        out.push_back(part);
    }
    return out;
}

LONG deliver(const Bytes& data, BYTE* out, DWORD* cb) {
    if (!cb) return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(data.size());
    if (out && size > *cb) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    if (out && size) std::memcpy(out, data.data(), size);
    *cb = size;
    return ERROR_SUCCESS;
}

View lookupChild(const View& v, std::u16string_view name) {
    View c;
    c.db = v.db;
    c.classes = v.classes;
    if (v.main) c.main = v.db->findChild(v.main, name);
    if (v.classes && v.user) c.user = v.db->findChild(v.user, name);
    return c;
}

View createChild(const View& v, std::u16string_view name, bool* created) {
    View c = lookupChild(v, name);
    *created = !c.exists();
    if (!*created) return c;
    // A new classes key goes to the machine's classes unless its parent is the user's own.
    if (v.classes && v.user && !v.classesRoot)
        c.user = v.db->createChild(v.user, name);
    else
        c.main = v.db->createChild(v.main, name);
    return c;
}

View createPath(View v, REGSAM access, const std::vector<std::u16string_view>& path, bool* created) {
    *created = false;
    for (auto name : path) {
        View next = lookupChild(v, name);
        if (!next.exists()) {
            // Only the first new key is made through the caller's handle; the rest go under
            // keys this call made.
            if (!*created && !(access & KEY_CREATE_SUB_KEY)) fail(ERROR_ACCESS_DENIED);
            bool made = false;
            next = createChild(v, name, &made);
            *created = true;
        }
        v = next;
        v.classesRoot = false;
    }
    return v;
}

View walk(View v, const std::vector<std::u16string_view>& path) {
    for (auto name : path) {
        v = lookupChild(v, name);
        v.classesRoot = false;
        if (!v.exists()) break;
    }
    return v;
}

bool findValue(const View& v, std::u16string_view name, ValueRow* out) {
    if (v.user && v.db->getValue(v.user, name, out)) return true;
    return v.main && v.db->getValue(v.main, name, out);
}

std::vector<KeyRow> childList(const View& v) {
    if (!v.user) return v.main ? v.db->children(v.main) : std::vector<KeyRow>();
    std::vector<KeyRow> out = v.db->children(v.user);
    if (v.main) {
        std::unordered_set<std::u16string> seen;
        for (const auto& k : out) seen.insert(foldName(k.name));
        for (auto& k : v.db->children(v.main))
            if (!seen.count(foldName(k.name))) out.push_back(std::move(k));
        std::sort(out.begin(), out.end(), [](const KeyRow& a, const KeyRow& b) { return lessFolded(a.name, b.name); });
    }
    return out;
}

bool childAt(const View& v, DWORD index, KeyRow* out) {
    if (!v.user) return v.db->childAt(v.main, index, out);
    auto all = childList(v);
    if (index >= all.size()) return false;
    *out = std::move(all[index]);
    return true;
}

std::vector<ValueRow> valueList(const View& v) {
    if (!v.user) return v.db->values(v.main);
    std::vector<ValueRow> out = v.db->values(v.user);
    if (v.main) {
        std::unordered_set<std::u16string> seen;
        for (const auto& r : out) seen.insert(foldName(r.name));
        for (auto& r : v.db->values(v.main))
            if (!seen.count(foldName(r.name))) out.push_back(std::move(r));
    }
    return out;
}

bool valueAt(const View& v, DWORD index, ValueRow* out) {
    if (!v.user) return v.db->valueAt(v.main, index, out);
    auto all = valueList(v);
    if (index >= all.size()) return false;
    *out = std::move(all[index]);
    return true;
}

KeyStats keyStats(const View& v) {
    if (!v.user) return v.db->stats(v.main);
    if (!v.main) return v.db->stats(v.user);
    KeyStats st;
    for (const auto& k : childList(v)) {
        ++st.subkeys;
        st.maxSubkeyName = std::max<DWORD>(st.maxSubkeyName, static_cast<DWORD>(k.name.size()));
    }
    for (const auto& r : valueList(v)) {
        ++st.values;
        st.maxValueName = std::max<DWORD>(st.maxValueName, static_cast<DWORD>(r.name.size()));
        st.maxValueData = std::max<DWORD>(st.maxValueData, static_cast<DWORD>(r.data.size()));
    }
    return st;
}

int64_t keyWriteTime(const View& v) {
    int64_t t = 0;
    if (v.main) t = v.db->writeTime(v.main);
    if (v.user) t = std::max(t, v.db->writeTime(v.user));
    return t;
}

}  // namespace reg

void plat::reg::enterSystemScope() { ++::reg::systemScopes; }
void plat::reg::leaveSystemScope() { --::reg::systemScopes; }

std::vector<std::u16string> plat::reg::subkeyNames(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD units = 256;
        const LSTATUS rc = RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name, units);
    }
    RegCloseKey(key);
    return names;
}
