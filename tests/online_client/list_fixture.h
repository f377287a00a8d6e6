/*
 * Runs the whole game with its online client inside a test and advances it frame by frame until
 * the network work a test waits for is done. The base fixture resets the client state shared by
 * the process before the game starts and restores it afterwards; the derived one adds an
 * in-process course server with two known players. The server answers on its own threads, so tests
 * wait on conditions through RunUntil instead of counting frames.
 */
#pragma once
#include <chrono>
#include <functional>

#include "online/course_list_ui.h"
#include "online/course_row_view.h"
#include "online/online_course_list_screen.h"
#include "online/online_routes.h"
#include "online/personal_course_list_screen.h"
#include "online/player_store.h"
#include "online/server_api.h"
#include "online/server_info.h"
#include "online_client/local_course_server.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "presentation/popup_ui.h"
#include "screens/screens.h"
#include "support/game_fixture.h"

namespace dg::testing {

// The whole game with its online client; derived fixtures give it a server.
class ClientGameFixture : public GameFixture {
  protected:
    ClientGameFixture() {
        // Copied before the reset below and put back by the destructor, so that one test's server
        // address and device id do not reach the next.
        saved = *ServerInfo::info;
        *ServerInfo::info = ServerInfo{};
        ServerInfo::info->deviceId = "player-device";
        PlayerStore::Clear();
        ServerAPI::panicMessage.clear();
        panics = ServerAPI::onPanic.Connect([this] { ++panicCount; });
        StartGame();
    }
    ~ClientGameFixture() override {
        panics.reset();
        PlayerStore::Clear();
        scene.reset();
        *ServerInfo::info = saved;
        OnlineRoutes::openEditor = nullptr;
        OnlineRoutes::openOnlineMenu = nullptr;
    }
    // Another player's device from now on.
    void BecomePlayer(const std::string& device) {
        // The cached player belongs to the former device; the store is cleared so the next lookup
        // asks the server again under the new id.
        ServerInfo::info->deviceId = device;
        PlayerStore::Clear();
    }

    bool RunUntil(const std::function<bool()>& done, int seconds = 15) {
        // The limit is real time, as the server does not follow the game clock. `done` is checked
        // before the first frame, so a condition that already holds runs none.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            HttpClient::Shared().WaitForActivity(1);
            Frame();
        }
        return true;
    }
    // Frames for `seconds` of game time, letting the server answer meanwhile.
    void Wait(double seconds) {
        double end = GameClock::TimePrecise() + seconds;
        RunUntil([&] { return GameClock::TimePrecise() >= end; });
    }
    template <class T>
    T* Open() {
        Screens::TransitionTo<T>();
        // Waits for the manager's lock as well as the type: the new screen can be current while
        // the transition is still running.
        EXPECT_TRUE(
            RunUntil([&] { return dynamic_cast<T*>(current()) && !ScreenManager::locked; }));
        return dynamic_cast<T*>(current());
    }
    template <class T>
    T* Screen() {
        return dynamic_cast<T*>(current());
    }
    // Waits until the screen's lock is free (its load has ended).
    bool Settle(Lock& lock) {
        return RunUntil([&] { return !lock.locked; });
    }
    static std::vector<std::string> Names(CourseListUI* ui) {
        std::vector<std::string> names;
        for (CourseRowView* row : ui->Rows()) names.push_back(row->delegate()->GetName());
        return names;
    }
    LogCapture quiet;
    ServerInfo saved;
    int panicCount = 0;
    Signal<>::Token panics;
};

// ... and a small local course server.
class ListFixture : public ClientGameFixture {
  protected:
    ListFixture() {
        // The base constructor has already reset ServerInfo, so the address has to be set here.
        ServerInfo::info->baseUrl = server.url();
        // The device id matches the one the base fixture gave the client, so the client's requests
        // count as `me`. Ids follow the order of adding: 1, then 2.
        me = server.AddPlayer("player-device", "Me");
        other = server.AddPlayer("other-device", "Builder");
    }
    ~ListFixture() override { server.Stop(); }

    std::vector<SeenRequest> RequestsTo(const std::string& path) {
        std::vector<SeenRequest> out;
        for (const SeenRequest& r : server.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    LocalCourseServer server;
    int me = 0, other = 0;
};

}  // namespace dg::testing
