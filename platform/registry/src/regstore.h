// The registry's database: one SQLite file per host root holding the key tree and its values.
// Every call of the registry runs inside one transaction of this store, under its lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <winreg.h>

struct sqlite3;
struct sqlite3_stmt;

namespace reg {

// Thrown inside the registry and turned into the call's status at each export; never crosses
// a C export.
struct Failure {
    LONG code;
};
[[noreturn]] void fail(LONG code);

using Bytes = std::vector<BYTE>;

// Longest key name component and value name, in characters, as Windows allows.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

// The case-insensitive form names are compared by: upper case over ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic, which covers the names this suite and its drivers use.
std::u16string foldName(std::u16string_view name);

struct KeyRow {
    int64_t id = 0;
    std::u16string name;
    int64_t written = 0;  // FILETIME ticks
};

struct ValueRow {
    std::u16string name;
    DWORD type = REG_NONE;
    Bytes data;
};

struct KeyStats {
    DWORD subkeys = 0, maxSubkeyName = 0;
    DWORD values = 0, maxValueName = 0, maxValueData = 0;
};

class Db {
public:
    // The store of the current host root, opened on first use and kept for the process.
    // Fails with ERROR_REGISTRY_IO_FAILED when the file cannot be opened.
    static std::shared_ptr<Db> current();

    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    std::mutex& lock() { return lock_; }

    // One transaction per registry call. A writing call takes the database's write lock at
    // the start (BEGIN IMMEDIATE) so that concurrent processes queue instead of failing on a
    // lock upgrade; it is rolled back unless committed.
    class Txn {
    public:
        Txn(Db& db, bool write);
        ~Txn();
        void commit();

    private:
        Db& db_;
        bool open_ = false;
    };

    bool keyExists(int64_t id);
    // The child of parent (0 = the top level) with that name, or 0 when there is none.
    int64_t findChild(int64_t parent, std::u16string_view name);
    // Adds a child the caller found missing; touches the parent.
    int64_t createChild(int64_t parent, std::u16string_view name);
    bool hasChildren(int64_t id);
    std::vector<KeyRow> children(int64_t parent);  // in name order
    bool childAt(int64_t parent, DWORD index, KeyRow* out);
    int64_t writeTime(int64_t id);
    void touch(int64_t id);
    // Removes one key with its values; the caller checked it has no children.
    void deleteKey(int64_t id);
    // Removes the key's subkeys and values, and the key itself unless keepRoot.
    void deleteTree(int64_t id, bool keepRoot);

    bool getValue(int64_t key, std::u16string_view name, ValueRow* out);
    void putValue(int64_t key, std::u16string_view name, DWORD type, const BYTE* data, size_t size);
    bool deleteValue(int64_t key, std::u16string_view name);
    std::vector<ValueRow> values(int64_t key);  // in the order they were first set
    bool valueAt(int64_t key, DWORD index, ValueRow* out);
    KeyStats stats(int64_t key);

private:
    class Stmt;
    explicit Db(const std::string& path);
    sqlite3_stmt* prepare(const char* sql);
    void exec(const char* sql);
    // The WAL's bound (see regstore.cpp): whether the file is past it, and the checkpoint
    // that empties it, SQLITE_BUSY when readers held on longer than a writer waits.
    bool walPastThreshold() const;
    int truncateWal();
    static int walHook(void* self, sqlite3* db, const char* schema, int pages);

    std::string path_;
    uintmax_t pageSize_ = 4096;
    sqlite3* db_ = nullptr;
    std::mutex lock_;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// The current time as FILETIME ticks (100 ns since 1601).
int64_t nowFileTime();

}  // namespace reg
