#pragma once
#include <optional>
#include <string>

#include "course/stream_text.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace dg {

// Keeps one value in the settings store as the base64 text of its stream,
// under the key `name`. Failures are logged as warnings, never thrown.
template <class T>
class Serializer {
  public:
    explicit Serializer(std::string name, SettingsStore* store = nullptr)
        : name(std::move(name)), _store(store) {}

    const std::string& saveKey() const { return name; }

    // The stored value; nothing when the key is missing, the text cannot be
    // decoded, or it holds another kind of value.
    std::optional<T> Load() const { return LoadResult().value; }

    // The same with the reason, for callers that keep unreadable data aside.
    StreamResult<T> LoadResult() const {
        std::string text = Store().GetString(saveKey());
        if (text.empty()) {
            Warn("Load", "Doesn't exist");
            return StreamResult<T>::Failure("Doesn't exist");
        }
        StreamResult<T> result = StringToObject<T>(text);
        if (!result && !result.otherRoot) Warn("Load", result.error);
        return result;
    }

    bool Save(const T& value) {
        if (!Store().SetString(saveKey(), ObjectToString(value))) {
            Warn("Save", "the settings store refused the write");
            return false;
        }
        return true;
    }

    void Clear() { Store().DeleteKey(saveKey()); }

    std::string name;

  private:
    SettingsStore& Store() const { return _store ? *_store : SettingsStore::Main(); }
    void Warn(const char* what, const std::string& why) const {
        Log::Warning("[CACHE - " + name + "] " + what + " failed. Exception=" + why);
    }

    SettingsStore* _store;
};

}  // namespace dg
