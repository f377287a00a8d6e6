/*
 * Keeps typed settings as rows of one SQLite table, and falls back to an in-memory database when
 * the file cannot be used. Construction first takes a lock on the file, then opens and checks it;
 * the outcome decides whether the store stays on disk, replaces a damaged file or goes through
 * OpenInMemory. From then on getters and setters work on _db without asking which kind it is, each
 * preparing a short-lived statement of its own. Main hands out one shared store, built on first
 * use.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

namespace {
std::unique_ptr<SettingsStore> g_main;

// These numbers are saved in the type column and repeated as literals in the queries of GetInt and
// GetString, so changing one here would hide rows already saved.
enum ValueType { kInt = 1, kString = 2 };

// A statement that finalizes itself.
struct Stmt {
    // Stays null when there is no connection or the SQL does not compile, which is why callers
    // test the statement before binding to it. Finalizing null does nothing.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

std::string AsidePath(const std::string& path) {
    // The first free name is taken, so an earlier copy is not overwritten: with
    // "settings.db.corrupt" present the next one is "settings.db.corrupt-2", then "-3".
    std::string candidate = path + ".corrupt";
    for (int n = 2; std::filesystem::exists(candidate); ++n)
        candidate = path + ".corrupt-" + std::to_string(n);
    return candidate;
}

// SQLite's own verdict that a file holds no usable database.
bool IsDamage(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff gives 11, which is SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)";
}  // namespace

SettingsStore::SettingsStore(const std::string& path) : _path(path) {
    if (_path == ":memory:") {
        OpenInMemory();
        return;
    }
    if (!TakeOwnership()) {
        _heldElsewhere = true;
        Log::Warning("settings store " + _path +
                     " is in use by another Driftgrid; this game starts from what that one "
                     "has saved and keeps its own settings and progress in memory only: they "
                     "will not be saved");
        // Read only, to start from what the other game has saved.
        if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_busy_timeout(_db, kBusyTimeoutMs);
        OpenInMemory();
        return;
    }
    OpenResult result = Open();
    if (result == OpenResult::Ok) {
        // SQLite can fall back to a read-only connection and still report success for a read-write
        // open, so the result alone does not tell whether writes will work.
        if (sqlite3_db_readonly(_db, "main") != 1) return;
        Log::Warning("settings store " + _path +
                     " is read-only; it is left untouched and this session's settings are "
                     "kept in memory only");
        OpenInMemory();
        return;
    }
    if (result == OpenResult::Corrupt) {
        // Kept for the player, its journals beside it under the names SQLite
        // pairs with the new name, then replaced by a fresh store.
        std::string aside = AsidePath(_path);
        std::error_code ec;
        std::filesystem::rename(_path, aside, ec);
        if (!ec) {
            for (const char* suffix : kJournalSuffixes) {
                std::error_code jec;
                if (std::filesystem::exists(_path + suffix, jec))
                    std::filesystem::rename(_path + suffix, aside + suffix, jec);
            }
            Log::Error("settings store " + _path + " is damaged (" + _failure + "); kept as " +
                       aside + " and replaced by a fresh store");
            _recovered = true;
            // The lock went with the old file: take the new one.
            ReleaseOwnership();
            TakeOwnership();
            result = Open();
            if (result == OpenResult::Ok) return;
        } else {
            _failure += "; it cannot be moved aside: " + ec.message();
        }
    }
    Log::Warning("settings store " + _path + " cannot be used (" + _failure +
                 "); it is left untouched and this session's settings are kept in memory only");
    // Open leaves _db null on each of its failures, so there is nothing to copy here and the
    // session starts from an empty table.
    OpenInMemory();
}

SettingsStore::~SettingsStore() {
    if (_db) sqlite3_close_v2(_db);
    // Only after SQLite is done: closing any descriptor of the file drops
    // this process's record locks on it.
    ReleaseOwnership();
}

bool SettingsStore::TakeOwnership() {
    // An flock on the file itself: it follows links to the real file, goes
    // with the process when it dies, and never meets SQLite's record locks.
    std::error_code ec;
    auto parent = std::filesystem::path(_path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // SQLite accepts the empty file this may create as a new database. A file that cannot be
    // written is opened read-only instead, which is enough for flock.
    int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened at all is for Open to report.
    if (fd < 0) return true;
    struct stat info {};
    // Something other than a regular file, such as a device, is not locked; true only means that
    // no other owner was found, and Open then decides whether the path is usable.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return true;
    }
    // The lock belongs to this open descriptor, not to the process, so a second store on the same
    // path conflicts even inside one process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno. Only EWOULDBLOCK means another owner; where
        // locking fails for another reason, the store goes on without a lock.
        bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    // Must stay open for as long as the store owns the file, since closing it drops the lock.
    _ownerFd = fd;
    return true;
}

void SettingsStore::ReleaseOwnership() {
    if (_ownerFd >= 0) ::close(_ownerFd);
    _ownerFd = -1;
}

bool SettingsStore::HasForeignTables() {
    Stmt q(_db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name<>'settings'");
    return q && sqlite3_step(q.s) == SQLITE_ROW && sqlite3_column_int64(q.s, 0) > 0;
}

SettingsStore::OpenResult SettingsStore::Fail(const std::string& why, OpenResult result) {
    _failure = why;
    // The message and code belong to the connection, so they are read before it is closed. A file
    // of garbage arrives here as Unavailable with SQLITE_NOTADB and leaves as Corrupt, which lets
    // the constructor move it aside. A caller that already passes Corrupt has put the verdict in
    // `why`.
    if (_db && result != OpenResult::Corrupt) {
        _failure += std::string(": ") + sqlite3_errmsg(_db);
        if (IsDamage(sqlite3_extended_errcode(_db))) result = OpenResult::Corrupt;
    }
    // The _v2 form matters: the quick_check statement in Open may still be alive here, and plain
    // sqlite3_close would refuse with SQLITE_BUSY. This one defers the cleanup until that
    // statement is finalized.
    sqlite3_close_v2(_db);
    _db = nullptr;
    return result;
}

SettingsStore::OpenResult SettingsStore::Open() {
    std::error_code ec;
    auto parent = std::filesystem::path(_path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    int rc =
        sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails; Fail takes the message from
    // it and closes it.
    if (rc != SQLITE_OK) return Fail("cannot open", OpenResult::Unavailable);
    // Another process may hold the file for a moment: wait instead of failing.
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // A rollback journal with full syncs: a returned write is on disk.
    if (!Exec("PRAGMA synchronous=FULL")) return Fail("cannot read", OpenResult::Unavailable);
    std::string verdict;
    {
        // A sound file yields the single row "ok"; otherwise the first row describes a problem,
        // and that one is enough for the log. The inner block finalizes the statement before the
        // table is created.
        Stmt check(_db, "PRAGMA quick_check");
        if (!check || sqlite3_step(check.s) != SQLITE_ROW)
            return Fail("cannot read", OpenResult::Unavailable);
        // The text is owned by the statement, so it is copied into `verdict` before the block
        // ends.
        const unsigned char* text = sqlite3_column_text(check.s, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "no verdict";
    }
    if (verdict != "ok") return Fail("integrity check: " + verdict, OpenResult::Corrupt);
    // Another program's database is not the game's to add a table to.
    if (HasForeignTables()) {
        _failure = "it holds tables of another program";
        sqlite3_close_v2(_db);
        _db = nullptr;
        return OpenResult::Unavailable;
    }
    // A read-only store that lacks the table is as empty as a fresh one.
    if (!Exec(kCreateTable) && sqlite3_db_readonly(_db, "main") != 1)
        return Fail("cannot create the table", OpenResult::Unavailable);
    return OpenResult::Ok;
}

void SettingsStore::OpenInMemory() {
    // The file's connection is set aside because _db becomes the backup's destination; the file is
    // only read from, and is closed once the copy is done.
    sqlite3* file = _db;
    _db = nullptr;
    _inMemory = true;
    if (sqlite3_open(":memory:", &_db) == SQLITE_OK && file) {
        // What the player has saved stays visible this session.
        if (sqlite3_backup* copy = sqlite3_backup_init(_db, "main", file, "main")) {
            // -1 copies all remaining pages in one step.
            sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
        }
    }
    if (file) sqlite3_close_v2(file);
    Exec(kCreateTable);
}

bool SettingsStore::Exec(const char* sql) {
    return _db && sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    // The type filter makes a key that holds a string give the default, just like a missing key.
    Stmt q(_db, "SELECT ivalue FROM settings WHERE key=?1 AND type=1");
    if (!q) return defaultValue;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.s) != SQLITE_ROW) return defaultValue;
    return static_cast<int>(sqlite3_column_int64(q.s, 0));
}

std::string SettingsStore::GetString(const std::string& key,
                                     const std::string& defaultValue) const {
    Stmt q(_db, "SELECT svalue FROM settings WHERE key=?1 AND type=2");
    if (!q) return defaultValue;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.s) != SQLITE_ROW) return defaultValue;
    // Reading bytes with an explicit size keeps zero bytes inside a value. SQLite returns null for
    // a value of zero length, so a saved empty string comes back empty rather than as the default.
    const void* text = sqlite3_column_blob(q.s, 0);
    int size = sqlite3_column_bytes(q.s, 0);
    return text ? std::string(static_cast<const char*>(text), size) : std::string();
}

// Callers pass exactly one of the two pointers; it selects the type, and the column left unbound
// is stored as NULL. As the key is the primary key, a write replaces the old row whatever its
// type: SetString after SetInt leaves only the string.
bool SettingsStore::Put(const std::string& key, const int64_t* ivalue, const std::string* svalue) {
    Stmt q(_db,
           "INSERT OR REPLACE INTO settings(key, type, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(q.s, 2, ivalue ? kInt : kString);
    if (ivalue) sqlite3_bind_int64(q.s, 3, *ivalue);
    if (svalue)
        sqlite3_bind_text(q.s, 4, svalue->data(), static_cast<int>(svalue->size()),
                          SQLITE_TRANSIENT);
    bool ok = sqlite3_step(q.s) == SQLITE_DONE;
    if (!ok) Log::Warning("settings store: cannot write " + key + ": " + sqlite3_errmsg(_db));
    return ok;
}

bool SettingsStore::SetInt(const std::string& key, int value) {
    int64_t v = value;
    return Put(key, &v, nullptr);
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
    return Put(key, nullptr, &value);
}

bool SettingsStore::HasKey(const std::string& key) const {
    Stmt q(_db, "SELECT 1 FROM settings WHERE key=?1");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(q.s) == SQLITE_ROW;
}

bool SettingsStore::DeleteKey(const std::string& key) {
    Stmt q(_db, "DELETE FROM settings WHERE key=?1");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so true does not mean that a
    // row was removed.
    return sqlite3_step(q.s) == SQLITE_DONE;
}

bool SettingsStore::DeleteAll() {
    return Exec("DELETE FROM settings");
}

std::string SettingsStore::DefaultPath() {
    return Paths::DataDir() + "/settings.db";
}

SettingsStore& SettingsStore::Main() {
    if (!g_main) g_main = std::make_unique<SettingsStore>(DefaultPath());
    return *g_main;
}

void SettingsStore::SetMain(std::unique_ptr<SettingsStore> store) {
    // Destroys the previous store, so references obtained earlier from Main become invalid.
    // Installing null makes the next Main call open the default store again.
    g_main = std::move(store);
}

}  // namespace dg
