#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "online/player_store.h"
#include "online/server_api.h"
#include "online/server_info.h"
#include "online_client/local_course_server.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "services/context.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// A scene with the app-wide routine runner, a fresh in-memory settings
// store, and the client pointed at a local course server.
class OnlineFixture : public SceneFixture {
  protected:
    OnlineFixture() {
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        saved = *ServerInfo::info;
        *ServerInfo::info = ServerInfo{};
        ServerInfo::info->baseUrl = server.url();
        ServerInfo::info->deviceId = "device-of-the-test";
        PlayerStore::Clear();
        ServerAPI::panicMessage.clear();
        panics = ServerAPI::onPanic.Connect([this] { ++panicCount; });
        Context::GenerateContext();
    }
    ~OnlineFixture() override {
        panics.reset();
        PlayerStore::Clear();
        scene.reset();
        *ServerInfo::info = saved;
        server.Stop();
    }

    // Frames until `done`; the server answers on its own thread in real
    // time, so this waits for the network, never for the game clock.
    bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            HttpClient::Shared().WaitForActivity(2);
            Frame();
        }
        return true;
    }
    // Runs `routine` on the app-wide runner to its end.
    bool RunToEnd(Routine routine, int seconds = 10) {
        RoutineHandle handle = Context::StartRoutine(std::move(routine));
        return RunUntil([&] { return !handle.IsRunning(); }, seconds);
    }

    LogCapture quiet;  // failure lines are expected; tests read them here
    LocalCourseServer server;
    ServerInfo saved;
    int panicCount = 0;
    Signal<>::Token panics;
};

}  // namespace dg::testing
