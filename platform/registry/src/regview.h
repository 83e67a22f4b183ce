// Key handles and the view of a key one registry call works on: the predefined roots, the
// merged classes view over the user's and the machine's classes, and path walking.
#pragma once

#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "regstore.h"

namespace reg {

// What a key handle stands for. Predefined roots are resolved on every call (root set), so
// they follow the current host root and user; opened keys hold their store and key ids.
struct KeyObject {
    std::shared_ptr<Db> db;
    REGSAM access = 0;
    HKEY root = nullptr;  // a predefined root, or the classes root opened again
    int64_t main = 0;     // the key; for a classes key the machine's copy (0 when only the user's)
    int64_t user = 0;     // classes keys only: the user's copy
    bool classes = false;
    bool machine = false;  // under HKEY_LOCAL_MACHINE (or HKEY_CURRENT_CONFIG, which lies there)
    bool system = false;   // opened with the system's rights (reg_system.h)
};

// A key as one call sees it inside its transaction: the live copies it reads from.
struct View {
    Db* db = nullptr;
    int64_t main = 0;
    int64_t user = 0;
    bool classes = false;
    bool classesRoot = false;
    bool exists() const { return main || user; }
    // Where values of the key are written: the user's copy of a classes key when there is one;
    // the classes root itself is the machine's.
    int64_t target() const { return user && !classesRoot ? user : main; }
};

// The access a new handle holds for the access asked for: generic rights mapped, the
// 32/64-bit view flags dropped.
REGSAM grantedAccess(REGSAM desired);
// A new handle, in store db, for the key a view shows; never nullptr. It lies where its parent
// lies and keeps its parent's (or the current scope's) system rights.
HKEY newHandle(std::shared_ptr<Db> db, const View& v, REGSAM access, const KeyObject& parent);
// Whether a handle may change its key: machine keys only for an elevated administrator or the
// system.
bool mayWrite(const KeyObject& k);
// The access a machine key opened by someone who may not write it holds: ERROR_ACCESS_DENIED
// when writing rights are asked for, the reading rights alone for MAXIMUM_ALLOWED.
LONG machineAccess(const KeyObject& parent, REGSAM desired, REGSAM* granted);
// False when the handle is not an open key handle.
bool closeHandle(HKEY h);

// The components of a subkey path. A leading backslash is refused on creation
// (ERROR_BAD_PATHNAME); a component longer than a key name may be fails ERROR_INVALID_PARAMETER.
std::vector<std::u16string_view> splitPath(const WCHAR* path, bool forCreate);

View lookupChild(const View& v, std::u16string_view name);
// The child, created when missing (*created tells which).
View createChild(const View& v, std::u16string_view name, bool* created);
// Follows a path, creating what is missing (*created tells whether anything was). Creating
// needs KEY_CREATE_SUB_KEY in the handle's access, else ERROR_ACCESS_DENIED.
View createPath(View v, REGSAM access, const std::vector<std::u16string_view>& path, bool* created);
// Follows a path; the result does not exist when a component is missing.
View walk(View v, const std::vector<std::u16string_view>& path);

bool findValue(const View& v, std::u16string_view name, ValueRow* out);
std::vector<KeyRow> childList(const View& v);
bool childAt(const View& v, DWORD index, KeyRow* out);
std::vector<ValueRow> valueList(const View& v);
bool valueAt(const View& v, DWORD index, ValueRow* out);
KeyStats keyStats(const View& v);
int64_t keyWriteTime(const View& v);

// Hands data to a caller's buffer the way every query does: no buffer gives the size only, a
// short one ERROR_MORE_DATA with the size needed in *cb.
LONG deliver(const Bytes& data, BYTE* out, DWORD* cb);

// Whole rows for the ANSI forms, each read in one transaction with the access the W form needs.
LONG readValue(HKEY h, std::u16string_view name, ValueRow* out);
LONG readValueAt(HKEY h, DWORD index, ValueRow* out);
LONG readKeyAt(HKEY h, DWORD index, KeyRow* out);
LONG readNames(HKEY h, std::vector<std::u16string>* keys, std::vector<std::u16string>* values);

// Internal status: a predefined root's key is missing in a reading transaction.
constexpr LONG kRootMissing = -1;

struct OpenedKey {
    std::shared_ptr<KeyObject> obj;
};
// The object behind a handle (predefined roots included); ERROR_INVALID_HANDLE otherwise, or
// the failure to open the current root's store.
LONG openKey(HKEY h, OpenedKey* out);
// The live view of a key inside a transaction; throws ERROR_KEY_DELETED for a deleted key.
View liveView(const KeyObject& k, bool write);
// Creates the predefined roots' keys of the store.
void ensureRoots(Db& db);

// Runs body(View&, const KeyObject& handle) in one transaction on hKey's store after checking that the
// handle holds `need`; a writing call commits only when body returns ERROR_SUCCESS. Returns
// body's status, or the failure that stopped it.
template <class Body>
LONG withKey(HKEY h, REGSAM need, bool write, Body&& body) {
    try {
        OpenedKey k;
        if (LONG rc = openKey(h, &k)) return rc;
        if ((k.obj->access & need) != need) return ERROR_ACCESS_DENIED;
        if (write && !mayWrite(*k.obj)) return ERROR_ACCESS_DENIED;
        std::lock_guard g(k.obj->db->lock());
        for (int attempt = 0;; ++attempt) {
            try {
                Db::Txn txn(*k.obj->db, write);
                View v = liveView(*k.obj, write);
                LONG rc = body(v, *k.obj);
                if (rc == ERROR_SUCCESS && write) txn.commit();
                return rc;
            } catch (const Failure& f) {
                if (f.code != kRootMissing || attempt) throw;
            }
            ensureRoots(*k.obj->db);
        }
    } catch (const Failure& f) {
        return f.code == kRootMissing ? ERROR_REGISTRY_CORRUPT : f.code;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL_ERROR;
    }
}

}  // namespace reg
