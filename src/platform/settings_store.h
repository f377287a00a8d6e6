#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace dg {

// Persistent key-value store of integers and strings, one SQLite file.
// Every write is its own durable transaction: once a setter returns, the
// value survives the process being killed.
class SettingsStore {
  public:
    // Opens (or creates) the store at `path`; ":memory:" gives a private
    // in-memory store. A file that is not a readable store is reported once,
    // moved aside as "<path>.corrupt" (or ".corrupt-N") and replaced.
    explicit SettingsStore(const std::string& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    const std::string& path() const { return _path; }
    bool recovered() const { return _recovered; }  // the file was corrupt and replaced

    // The store the game uses; created on first use in the data directory
    // unless one was installed (tests install an in-memory store).
    static SettingsStore& Main();
    static void SetMain(std::unique_ptr<SettingsStore> store);
    static std::string DefaultPath();

  private:
    bool Open();
    bool Exec(const char* sql);
    bool Put(const std::string& key, const int64_t* ivalue, const std::string* svalue);

    std::string _path;
    sqlite3* _db = nullptr;
    bool _recovered = false;
};

}  // namespace dg
