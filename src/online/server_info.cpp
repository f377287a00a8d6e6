/*
 * Holds the choice of server and the identity sent with requests, backed by the settings store and
 * the environment. Values set on the shared `info` object win over stored ones. LoadSettings has
 * to run before the first request if the stored server URL is to count, since it only copies that
 * setting into `baseUrl`.
 */
#include "online/server_info.h"

#include <cstdlib>
#include <random>

#include "platform/log.h"
#include "platform/settings_store.h"

namespace dg {

namespace {

ServerInfo defaultInfo;

// What the server accepts as a device id: [A-Za-z0-9._:-]{8,128}.
bool IsDeviceId(const std::string& id) {
    if (id.size() < 8 || id.size() > 128) return false;
    for (char c : id) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string RandomId() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Each draw keeps its low four bits, an index from 0 to 15, so the id has 32 hex digits and
    // passes IsDeviceId.
    for (int i = 0; i < 32; ++i) id += hex[device() & 15];
    return id;
}

}  // namespace

ServerInfo* ServerInfo::info = &defaultInfo;

std::string ServerInfo::DeviceId() {
    // An override is returned as it stands, neither checked nor saved.
    if (info && !info->deviceId.empty()) return info->deviceId;
    SettingsStore& store = SettingsStore::Main();
    std::string id = store.GetString(DEVICE_ID_KEY);
    // A missing id fails the length test, so a first start and a malformed entry take the same
    // path.
    if (!IsDeviceId(id)) {
        id = RandomId();
        if (!store.SetString(DEVICE_ID_KEY, id))
            Log::Warning("the device id could not be saved; the server will see a new player");
    }
    return id;
}

std::string ServerInfo::ModeratorToken() {
    // A variable that is set but empty counts as unset, and the stored token is used.
    if (const char* env = std::getenv(MODERATOR_TOKEN_ENV); env && *env) return env;
    return SettingsStore::Main().GetString(MODERATOR_TOKEN_KEY);
}

bool ServerInfo::IsUsableBaseUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest[0] == '/') return false;
    for (char c : url) {
        // Plain char may be signed, so bytes above 0x7f could compare as negative without the
        // cast.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '\\') return false;
    }
    return true;
}

std::string ServerInfo::WithSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/";
}

void ServerInfo::LoadSettings() {
    if (!info || !info->baseUrl.empty()) return;
    std::string url = SettingsStore::Main().GetString(SERVER_URL_KEY);
    if (url.empty()) return;
    if (IsUsableBaseUrl(url))
        info->baseUrl = WithSlash(url);
    else
        Log::Warning(
            "the server URL setting is not an http or https URL; using the default server");
}

}  // namespace dg
