#pragma once
#include <optional>
#include <string>

#include "course/serializer.h"
#include "course/string_list_stream.h"
#include "platform/settings_store.h"

namespace dg {

// Access to the game state in the settings store: five integer flags under
// their bare names, and the cleared story courses under key + "_progress".
class Save {
  public:
    static constexpr const char* TUTORIAL = "FIRST_CINEMATIC";
    static constexpr const char* REVEAL_CINEMATIC = "SECOND_CINEMATIC";
    static constexpr const char* END_CINEMATIC = "END_CINEMATIC";
    static constexpr const char* NO_AUDIO_FLAG = "NO_AUDIO_FLAG";
    static constexpr const char* EDITOR_TUTORIAL = "EDITOR_TUTORIAL";
    static constexpr const char* FLAGS[] = {TUTORIAL, REVEAL_CINEMATIC, END_CINEMATIC,
                                            NO_AUDIO_FLAG, EDITOR_TUTORIAL};

    // `key` prefixes the progress entry; the game uses "test". Without a
    // store, the game's main settings store is used.
    explicit Save(std::string key, SettingsStore* store = nullptr);

    // Every flag to 0, then the progress entry deleted.
    void Clear();

    Serializer<StringList> GetProgressSerializer() const;
    std::string ProgressKey() const { return _key + "_progress"; }
    void SaveProgress(const StringList& coursesCleared);
    // The stored list, or nothing when it is missing (silently) or unreadable. An
    // unreadable entry is first copied to "<key>_progress_backup" (or
    // "..._backup_2" and so on when that one holds other text), so that the
    // next save cannot destroy it.
    std::optional<StringList> LoadProgress();

    // Set only when the stored integer is exactly 1.
    bool HasFlag(const std::string& flag) const;
    // Records "Flag_Set_" + flag, then stores 1.
    void SetFlag(const std::string& flag);
    // Stores 1 or 0; records the event only when setting.
    void SetFlag(const std::string& flag, bool value);
    void ClearFlag(const std::string& flag);

    const std::string& key() const { return _key; }

  private:
    SettingsStore& Store() const { return _store ? *_store : SettingsStore::Main(); }
    void KeepUnreadableProgress(const std::string& text);

    std::string _key;
    SettingsStore* _store;
};

}  // namespace dg
