#include "platform/settings_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

namespace {
std::unique_ptr<SettingsStore> g_main;

enum ValueType { kInt = 1, kString = 2 };

// A statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

std::string AsidePath(const std::string& path) {
    std::string candidate = path + ".corrupt";
    for (int n = 2; std::filesystem::exists(candidate); ++n)
        candidate = path + ".corrupt-" + std::to_string(n);
    return candidate;
}
}  // namespace

SettingsStore::SettingsStore(const std::string& path) : _path(path) {
    if (Open()) return;
    // The file exists but is no store we can use: keep it for the player and start afresh.
    std::string aside = AsidePath(_path);
    Log::Error("settings store " + _path + " is unreadable; kept as " + aside +
               " and replaced by a fresh store");
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    std::error_code ec;
    std::filesystem::rename(_path, aside, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(_path + suffix, ec);
    _recovered = true;
    if (!Open()) {
        Log::Error("settings store " + _path + " cannot be created; settings live in memory");
        if (_db) sqlite3_close(_db);
        _db = nullptr;
        _path = ":memory:";
        Open();
    }
}

SettingsStore::~SettingsStore() {
    if (_db) sqlite3_close(_db);
}

bool SettingsStore::Open() {
    if (_path != ":memory:") {
        std::error_code ec;
        auto parent = std::filesystem::path(_path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    if (sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(_db, 2000);
    // A rollback journal with full syncs: a returned write is on disk.
    if (!Exec("PRAGMA synchronous=FULL")) return false;
    if (!Exec("CREATE TABLE IF NOT EXISTS settings("
              "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, svalue TEXT)"))
        return false;
    Stmt check(_db, "PRAGMA quick_check");
    if (!check || sqlite3_step(check.s) != SQLITE_ROW) return false;
    const unsigned char* verdict = sqlite3_column_text(check.s, 0);
    return verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
}

bool SettingsStore::Exec(const char* sql) {
    return _db && sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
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
    const void* text = sqlite3_column_blob(q.s, 0);
    int size = sqlite3_column_bytes(q.s, 0);
    return text ? std::string(static_cast<const char*>(text), size) : std::string();
}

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
    g_main = std::move(store);
}

}  // namespace dg
