#pragma once
#include <string>

namespace dg {

enum class Server : int { PRODUCTION = 0, LOCALHOST = 1 };

// Which course server the game talks to, and the switches for trying the
// online screens without one.
struct ServerInfo {
    // The single instance; it lives as long as the program.
    static ServerInfo* info;

    Server server = Server::LOCALHOST;
    // When not empty, the base URL every request uses (the "--server"
    // option or the "SERVER_URL" setting), whatever `server` says.
    std::string baseUrl;
    // When not empty, sent instead of this device's own identifier.
    std::string deviceId;
    // Every request ends at once, as if the network were down.
    bool simulateNoInternet = false;

    // Settings-store keys.
    static constexpr const char* SERVER_URL_KEY = "SERVER_URL";
    static constexpr const char* PRODUCTION_URL_KEY = "PRODUCTION_SERVER_URL";
    static constexpr const char* DEVICE_ID_KEY = "DEVICE_ID";
    static constexpr const char* MODERATOR_TOKEN_KEY = "MODERATOR_TOKEN";
    // Where a moderator's token may also come from.
    static constexpr const char* MODERATOR_TOKEN_ENV = "DRIFTGRID_MODERATOR_TOKEN";

    // The id this device is known by: `deviceId` when set, else a random id
    // made once and kept in the settings store.
    static std::string DeviceId();
    // The moderator's token from the environment or the settings, or empty.
    // Never written to any log.
    static std::string ModeratorToken();
    // True for an http:// or https:// URL with a host and nothing the
    // request paths could be confused with (no query, fragment or spaces).
    static bool IsUsableBaseUrl(const std::string& url);
    // `url` with exactly one "/" at its end.
    static std::string WithSlash(std::string url);
    // Puts the server URL setting into `baseUrl` unless one is set already.
    static void LoadSettings();
};

}  // namespace dg
