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
    // in-memory store. A store another process is writing is waited for (a
    // few seconds). Only a file that SQLite reports as no database or as
    // damaged is moved aside as "<path>.corrupt" (or ".corrupt-N", its
    // journals with it) and replaced. A store that cannot be opened for any
    // other reason (permissions, a directory in its place, still locked) is
    // left alone: the game runs on an in-memory store, with one warning.
    // A store that can be read but not written is copied into memory.
    // One game owns a store: while another process holds it, this one says
    // so and runs on an in-memory copy, so that neither overwrites what the
    // other saved. A database that holds tables of some other program is
    // not the game's: it is left alone like one that cannot be opened.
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
    bool inMemory() const { return _inMemory; }    // nothing written will outlive the process
    bool heldElsewhere() const { return _heldElsewhere; }  // another game owns the file

    // The store the game uses; created on first use in the data directory
    // unless one was installed (tests install an in-memory store).
    static SettingsStore& Main();
    static void SetMain(std::unique_ptr<SettingsStore> store);
    static std::string DefaultPath();

    // How long a store held by another process is waited for.
    static constexpr int kBusyTimeoutMs = 5000;

  private:
    enum class OpenResult { Ok, Corrupt, Unavailable };
    OpenResult Open();
    OpenResult Fail(const std::string& why, OpenResult result);
    void OpenInMemory();  // a copy of the open file, if any
    bool Exec(const char* sql);
    bool Put(const std::string& key, const int64_t* ivalue, const std::string* svalue);
    // Takes the file for this process; false when another one holds it.
    bool TakeOwnership();
    void ReleaseOwnership();
    bool HasForeignTables();

    std::string _path;
    sqlite3* _db = nullptr;
    bool _recovered = false;
    bool _inMemory = false;
    bool _heldElsewhere = false;
    int _ownerFd = -1;     // holds the owner's lock on the file for the store's life
    std::string _failure;  // why the last Open failed
};

}  // namespace dg
