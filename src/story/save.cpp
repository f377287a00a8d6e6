/*
 * Passes flags and the list of cleared courses straight through to a settings store, with no cache
 * of its own. Flags are plain integers; the list goes through a serializer, and when that cannot
 * read the stored text, the load tries to copy it aside and returns nothing.
 */
#include "story/save.h"

#include "platform/log.h"
#include "services/analytics.h"

namespace dg {

Save::Save(std::string key, SettingsStore* store) : _key(std::move(key)), _store(store) {}

void Save::Clear() {
    for (const char* flag : FLAGS) Store().SetInt(flag, 0);
    GetProgressSerializer().Clear();
}

Serializer<StringList> Save::GetProgressSerializer() const {
    return Serializer<StringList>(ProgressKey(), _store);
}

void Save::SaveProgress(const StringList& coursesCleared) {
    GetProgressSerializer().Save(coursesCleared);
}

std::optional<StringList> Save::LoadProgress() {
    // Nothing saved yet is a first start, not a failed load.
    if (!Store().HasKey(ProgressKey())) return std::nullopt;
    StreamResult<StringList> result = GetProgressSerializer().LoadResult();
    if (result) return std::move(result.value);
    // The entry exists but did not parse, so its raw text is fetched for the backup; the entry
    // itself is left as it is.
    std::string text = Store().GetString(ProgressKey());
    if (!text.empty()) KeepUnreadableProgress(text);
    return std::nullopt;
}

void Save::KeepUnreadableProgress(const std::string& text) {
    // Bounded: a store never holds this many backups of one entry.
    for (int n = 1; n <= 1000; ++n) {
        // With the key "test" the names tried are test_progress_backup, test_progress_backup_2 and
        // so on.
        std::string backup = ProgressKey() + "_backup" + (n == 1 ? "" : "_" + std::to_string(n));
        if (Store().HasKey(backup)) {
            // Without this check, each load of the same unreadable entry would fill another key.
            if (Store().GetString(backup) == text) return;  // already kept
            continue;
        }
        if (Store().SetString(backup, text)) {
            Log::Warning("The saved progress could not be read; it was kept under \"" + backup +
                         "\"");
        } else {
            Log::Error("The saved progress could not be read nor kept under \"" + backup + "\"");
        }
        return;
    }
    Log::Error("The saved progress could not be read and no backup key is free");
}

bool Save::HasFlag(const std::string& flag) const {
    // A flag that was never stored reads as 0, thus as not set.
    return Store().GetInt(flag, 0) == 1;
}

void Save::SetFlag(const std::string& flag) {
    SetFlag(flag, true);
}

void Save::SetFlag(const std::string& flag, bool value) {
    // Recorded on each setting call, even when the flag is already 1.
    if (value) Analytics::Track("Flag_Set_" + flag);
    Store().SetInt(flag, value ? 1 : 0);
}

void Save::ClearFlag(const std::string& flag) {
    Store().SetInt(flag, 0);
}

}  // namespace dg
