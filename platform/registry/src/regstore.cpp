// The registry's SQLite store: schema, connection per host root, and the row-level
// operations the registry calls are built from. All SQL is fixed text with bound parameters.
#include "regstore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "regmachine.h"
#include "win/crt.h"
#include "win/plat.h"
#include "win/plat_clock.h"

static_assert(std::endian::native == std::endian::little, "names are stored as the UTF-16LE bytes in memory");

namespace reg {

void fail(LONG code) { throw Failure{code}; }

namespace {

LONG statusOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOMEM:
        case SQLITE_TOOBIG:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ERROR_REGISTRY_CORRUPT;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_BUSY;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

void check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(statusOf(rc));
}

// Names fold as the platform's case-insensitive string compares do, so a registry name and the
// same name compared with _wcsicmp agree.
char16_t foldChar(char16_t c) { return towupper(c); }

// Folded names are stored big-endian so that the database's byte order of the column is the
// code-unit order enumeration sorts by.
std::string foldedBytes(std::u16string_view name) {
    std::string out;
    out.reserve(name.size() * 2);
    for (char16_t c : name) {
        char16_t f = foldChar(c);
        out += static_cast<char>(f >> 8);
        out += static_cast<char>(f & 0xff);
    }
    return out;
}

const BYTE kEmpty[1] = {0};

}  // namespace

std::u16string foldName(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out) c = foldChar(c);
    return out;
}

int64_t nowFileTime() { return plat::currentClock().wallFileTime(); }

// A cached statement in use: bindings and state are reset when it goes out of scope.
class Db::Stmt {
public:
    Stmt(Db& db, const char* sql) : s_(db.prepare(sql)) {}
    ~Stmt() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, int64_t v) {
        check(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    Stmt& bindBlob(int i, const void* p, size_t n) {
        if (n > 0x7fffffff) fail(ERROR_NOT_ENOUGH_MEMORY);
        check(sqlite3_bind_blob(s_, i, n ? p : kEmpty, static_cast<int>(n), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bindName(int i, std::u16string_view name) { return bindBlob(i, name.data(), name.size() * 2); }
    Stmt& bindFolded(int i, std::u16string_view name) {
        std::string f = foldedBytes(name);
        return bindBlob(i, f.data(), f.size());
    }
    // True while there is a row.
    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(statusOf(rc));
    }
    void run() {
        while (step()) {
        }
    }
    int64_t i64(int col) { return sqlite3_column_int64(s_, col); }
    std::u16string name(int col) {
        const void* p = sqlite3_column_blob(s_, col);
        size_t n = static_cast<size_t>(sqlite3_column_bytes(s_, col)) / 2;
        std::u16string out(n, u'\0');
        if (n) std::memcpy(out.data(), p, n * 2);
        return out;
    }
    Bytes bytes(int col) {
        const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(s_, col));
        size_t n = static_cast<size_t>(sqlite3_column_bytes(s_, col));
        return n ? Bytes(p, p + n) : Bytes();
    }

private:
    sqlite3_stmt* s_;
};

std::shared_ptr<Db> Db::current() {
    static std::mutex* lock = new std::mutex;
    // Kept for the life of the process: key handles may still be closed during exit.
    static auto* open = new std::map<std::string, std::shared_ptr<Db>>;
    std::string path = (plat::hostRoot() / "registry.db").string();
    std::lock_guard g(*lock);
    auto& slot = (*open)[path];
    if (!slot) slot.reset(new Db(path));
    return slot;
}

namespace {

// Held while a process opens the store: the first opens of a new store (creating it, turning
// on WAL, making the tables) then never meet. flock, so a process killed holding it lets go.
class OpenLock {
public:
    explicit OpenLock(const std::string& dbPath) {
        fd_ = ::open((dbPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        ::fchmod(fd_, 0600);
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
    }
    ~OpenLock() {
        if (fd_ >= 0) ::close(fd_);  // never the database's own file: that would drop SQLite's locks
    }

private:
    int fd_ = -1;
};

// The store holds every user's keys: owner-only, and its WAL and shared-memory files take the
// database file's mode when SQLite makes them.
void ownerOnly(const std::string& dbPath) {
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((dbPath + suffix).c_str(), 0600);
}

// Checkpoints keep the WAL bounded: past kTruncatePages frames one that waits for readers,
// copies every frame back and cuts the file to nothing. A checkpoint in another process makes
// SQLite's own attempt fail at once, so they take turns under a lock file, flock'd so that a
// process killed holding it lets go. Every commit past the threshold and every write that
// finds the file past it runs the truncating one before it goes on, and a write does not
// begin while the file is past it: the file then holds at most the threshold and, per
// process, the one transaction it began before the file got there, however slow the
// machine. Below the threshold a passive checkpoint now and then, as SQLite's automatic one,
// when no other process is at one.
constexpr int kBusyMs = 60000;
// The store's user_version once the machine's values are in it.
constexpr int64_t kSeededStore = 1;
constexpr int kPassivePages = 1000;
constexpr int kTruncatePages = 4000;

class CheckpointLock {
public:
    // wait: as long as a writer waits for the write lock; otherwise only when free now.
    CheckpointLock(const std::string& dbPath, bool wait) {
        fd_ = ::open((dbPath + ".wal-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        ::fchmod(fd_, 0600);
        for (int waited = 0;; ++waited) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (!wait || waited >= kBusyMs) return;
            ::usleep(1000);
        }
    }
    ~CheckpointLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

uintmax_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uintmax_t(st.st_size) : 0;
}

}  // namespace

bool Db::walPastThreshold() const {
    return fileSize(path_ + "-wal") >= uintmax_t(kTruncatePages) * (pageSize_ + 24) + 32;
}

int Db::truncateWal() {
    CheckpointLock turn(path_, true);
    if (!turn.held()) return SQLITE_BUSY;
    if (!walPastThreshold()) return SQLITE_OK;  // another process's checkpoint did it meanwhile
    return sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

int Db::walHook(void* self, sqlite3* db, const char* schema, int pages) {
    Db& store = *static_cast<Db*>(self);
    if (pages >= kTruncatePages) {
        store.truncateWal();  // the commit stands whatever it gives; the next write tries again
    } else if (pages >= kPassivePages) {
        CheckpointLock turn(store.path_, false);
        if (turn.held()) sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

Db::Db(const std::string& path) : path_(path) {
    OpenLock creating(path);
    // SQLite makes a missing store with its own mode (0644 less the umask), and its journal
    // files with the store's: made here owner-only first, the store is never readable by others,
    // not even for a moment (an empty file is an empty store to SQLite).
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); fd >= 0) ::close(fd);
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        fail(ERROR_REGISTRY_IO_FAILED);
    }
    ownerOnly(path);
    try {
        // Other processes hold the write lock only for one call's transaction; wait for them
        // rather than fail.
        sqlite3_busy_timeout(db_, kBusyMs);
        // Changing the journal mode takes locks without the busy handler: a process opening
        // an existing store without the open lock (one of an older build, say) may still be
        // in the way for a moment.
        for (int attempt = 0;; ++attempt) {
            rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) break;
            if (attempt >= 6000) break;
            ::usleep(10000);
        }
        check(rc);
        ownerOnly(path);
        // NORMAL keeps every commit atomic across a crash of the process; only a power loss
        // may forget the last commits.
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA journal_size_limit=4194304");
        {
            Stmt size(*this, "PRAGMA page_size");
            if (size.step()) pageSize_ = uintmax_t(size.i64(0));
        }
        sqlite3_wal_hook(db_, walHook, this);
        exec("BEGIN IMMEDIATE");
        exec("CREATE TABLE IF NOT EXISTS keys("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " parent INTEGER NOT NULL,"
             " name BLOB NOT NULL,"
             " folded BLOB NOT NULL,"
             " written INTEGER NOT NULL,"
             " UNIQUE(parent, folded))");
        exec("CREATE TABLE IF NOT EXISTS vals("
             " key INTEGER NOT NULL,"
             " name BLOB NOT NULL,"
             " folded BLOB NOT NULL,"
             " type INTEGER NOT NULL,"
             " data BLOB NOT NULL,"
             " UNIQUE(key, folded))");
        // The machine's own values go in with the tables, so that no process ever sees the
        // store without them, and only once: what is deleted or changed later stays so.
        int64_t seeded = 0;
        {
            Stmt version(*this, "PRAGMA user_version");
            if (version.step()) seeded = version.i64(0);
        }
        if (seeded < kSeededStore) {
            seedMachineValues(*this);
            exec(("PRAGMA user_version = " + std::to_string(kSeededStore)).c_str());
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Db::~Db() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* Db::prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    cache_.emplace(sql, stmt);
    return stmt;
}

void Db::exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

Db::Txn::Txn(Db& db, bool write) : db_(db) {
    // A write that finds the WAL past its bound empties it before it adds to it.
    if (write && db_.walPastThreshold()) check(db_.truncateWal());
    db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    open_ = true;
}

Db::Txn::~Txn() {
    if (open_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Db::Txn::commit() {
    db_.exec("COMMIT");
    open_ = false;
}

bool Db::keyExists(int64_t id) {
    Stmt s(*this, "SELECT 1 FROM keys WHERE id = ?1");
    s.bind(1, id);
    return s.step();
}

int64_t Db::findChild(int64_t parent, std::u16string_view name) {
    Stmt s(*this, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    s.bind(1, parent).bindFolded(2, name);
    return s.step() ? s.i64(0) : 0;
}

int64_t Db::createChild(int64_t parent, std::u16string_view name) {
    int64_t now = nowFileTime();
    {
        Stmt s(*this, "INSERT INTO keys(parent, name, folded, written) VALUES(?1, ?2, ?3, ?4)");
        s.bind(1, parent).bindName(2, name).bindFolded(3, name).bind(4, now);
        s.run();
    }
    int64_t id = sqlite3_last_insert_rowid(db_);
    if (parent) touch(parent);
    return id;
}

bool Db::hasChildren(int64_t id) {
    Stmt s(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    s.bind(1, id);
    return s.step();
}

std::vector<KeyRow> Db::children(int64_t parent) {
    Stmt s(*this, "SELECT id, name, written FROM keys WHERE parent = ?1 ORDER BY folded");
    s.bind(1, parent);
    std::vector<KeyRow> out;
    while (s.step()) out.push_back({s.i64(0), s.name(1), s.i64(2)});
    return out;
}

bool Db::childAt(int64_t parent, DWORD index, KeyRow* out) {
    Stmt s(*this, "SELECT id, name, written FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    s.bind(1, parent).bind(2, index);
    if (!s.step()) return false;
    *out = {s.i64(0), s.name(1), s.i64(2)};
    return true;
}

int64_t Db::writeTime(int64_t id) {
    Stmt s(*this, "SELECT written FROM keys WHERE id = ?1");
    s.bind(1, id);
    return s.step() ? s.i64(0) : 0;
}

void Db::touch(int64_t id) {
    Stmt s(*this, "UPDATE keys SET written = ?2 WHERE id = ?1");
    s.bind(1, id).bind(2, nowFileTime());
    s.run();
}

void Db::deleteKey(int64_t id) {
    int64_t parent = 0;
    {
        Stmt s(*this, "SELECT parent FROM keys WHERE id = ?1");
        s.bind(1, id);
        if (s.step()) parent = s.i64(0);
    }
    {
        Stmt s(*this, "DELETE FROM vals WHERE key = ?1");
        s.bind(1, id);
        s.run();
    }
    {
        Stmt s(*this, "DELETE FROM keys WHERE id = ?1");
        s.bind(1, id);
        s.run();
    }
    if (parent) touch(parent);
}

void Db::deleteTree(int64_t id, bool keepRoot) {
    if (!keepRoot) {
        int64_t parent = 0;
        Stmt s(*this, "SELECT parent FROM keys WHERE id = ?1");
        s.bind(1, id);
        if (s.step()) parent = s.i64(0);
        if (parent) touch(parent);
    } else {
        touch(id);
    }
    {
        Stmt s(*this,
               "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
               "DELETE FROM vals WHERE key IN t");
        s.bind(1, id);
        s.run();
    }
    Stmt s(*this,
           "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
           "DELETE FROM keys WHERE id IN t AND (?2 = 0 OR id <> ?1)");
    s.bind(1, id).bind(2, keepRoot ? 1 : 0);
    s.run();
}

bool Db::getValue(int64_t key, std::u16string_view name, ValueRow* out) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
    s.bind(1, key).bindFolded(2, name);
    if (!s.step()) return false;
    if (out) *out = {s.name(0), static_cast<DWORD>(s.i64(1)), s.bytes(2)};
    return true;
}

void Db::putValue(int64_t key, std::u16string_view name, DWORD type, const BYTE* data, size_t size) {
    {
        // A value set again keeps the name's case and its place in the enumeration.
        Stmt s(*this,
               "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        s.bind(1, key).bindName(2, name).bindFolded(3, name).bind(4, type).bindBlob(5, data, size);
        s.run();
    }
    touch(key);
}

bool Db::deleteValue(int64_t key, std::u16string_view name) {
    {
        Stmt s(*this, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
        s.bind(1, key).bindFolded(2, name);
        s.run();
    }
    if (sqlite3_changes(db_) == 0) return false;
    touch(key);
    return true;
}

std::vector<ValueRow> Db::values(int64_t key) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid");
    s.bind(1, key);
    std::vector<ValueRow> out;
    while (s.step()) out.push_back({s.name(0), static_cast<DWORD>(s.i64(1)), s.bytes(2)});
    return out;
}

bool Db::valueAt(int64_t key, DWORD index, ValueRow* out) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
    s.bind(1, key).bind(2, index);
    if (!s.step()) return false;
    *out = {s.name(0), static_cast<DWORD>(s.i64(1)), s.bytes(2)};
    return true;
}

KeyStats Db::stats(int64_t key) {
    KeyStats st;
    {
        Stmt s(*this, "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent = ?1");
        s.bind(1, key);
        if (s.step()) {
            st.subkeys = static_cast<DWORD>(s.i64(0));
            st.maxSubkeyName = static_cast<DWORD>(s.i64(1) / 2);
        }
    }
    Stmt s(*this,
           "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0) FROM vals WHERE key = ?1");
    s.bind(1, key);
    if (s.step()) {
        st.values = static_cast<DWORD>(s.i64(0));
        st.maxValueName = static_cast<DWORD>(s.i64(1) / 2);
        st.maxValueData = static_cast<DWORD>(s.i64(2));
    }
    return st;
}

}  // namespace reg
