#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/promise.h"
#include "online/server_request.h"
#include "platform/game_clock.h"
#include "platform/signal.h"

namespace dg {

// The course server's client. Its panic event tells the game that the
// server failed, refused a request or could not be reached: the caller's
// call ends without a result.
struct ServerAPI {
    static inline Signal<> onPanic;
    // What the panic popup says: the server's message when it sent one.
    static inline std::string panicMessage;

    static constexpr const char* SERVER_ERROR_MESSAGE =
        "An error occured, sorry for the inconvenience";
    static constexpr const char* UNREACHABLE_MESSAGE =
        "We can't reach the server right now, check your connection and try again";
    // Pauses between attempts that got no answer: doubling from the first to
    // the last, given up once the next pause would pass GIVE_UP_AFTER.
    static constexpr double FIRST_PAUSE = 0.5;
    static constexpr double MAX_PAUSE = 8;
    static constexpr double GIVE_UP_AFTER = 120;

    // Logs "Panic", keeps the message and raises onPanic.
    static void Panic(const std::string& message);
    // The game's answer to a panic: one popup at a time, whose "Ok" returns
    // to the main menu once no transition runs.
    static void ShowPanicPopup();
    static bool panicPopupShown();

    // "/courses" -> "courses": one leading slash goes.
    static std::string Format(const std::string& url);

    static constexpr const char* SLOW_MESSAGE =
        "The server is slow to answer, try again in a moment";

    // How one promise's calls behave, and how the last one ended.
    struct Call {
        // A failure to reach the server ends the call with `offline` set
        // instead of retrying and panicking (screens show it).
        bool offlineAware = false;
        // A refusal (4xx) ends the call with `refusal` set instead of a panic,
        // for the caller to show where the player acted.
        bool refusalsReturned = false;
        // Sends the moderator's token (the moderation tool's calls only).
        bool moderator = false;
        // Off for work the player did not start (runs sent in the
        // background): a failure ends the call and is only recorded.
        bool panics = true;
        bool offline = false;
        bool refused = false;      // a 4xx answer
        bool serverError = false;  // a 5xx answer
        bool slow = false;         // the server was reached but did not answer in time
        std::string refusal;
    };

    // Retries one request until it answers; see Attempts.
    template <class X>
    class GetPromise : public IPromise<X> {
      public:
        GetPromise(std::string path, ServerQuery query)
            : _path(std::move(path)), _query(std::move(query)) {}
        const std::optional<X>& Result() const override { return _result; }
        Routine Execute() override {
            return Attempts<GetServerRequest<X>, X>(
                [this] {
                    auto request = std::make_unique<GetServerRequest<X>>(_path, _query);
                    request->moderator = call.moderator;
                    return request;
                },
                _result, call);
        }
        void SetOfflineAware(bool aware) { call.offlineAware = aware; }
        bool offline() const { return call.offline; }

        Call call;

      private:
        std::string _path;
        ServerQuery _query;
        std::optional<X> _result;
    };

    template <class X, class Y>
    class PostPromise : public IPromise<Y> {
      public:
        PostPromise(std::string path, X data) : _path(std::move(path)), _data(std::move(data)) {}
        const std::optional<Y>& Result() const override { return _result; }
        Routine Execute() override {
            return Attempts<PostServerRequest<X, Y>, Y>(
                [this] {
                    auto request = std::make_unique<PostServerRequest<X, Y>>(_path, _data);
                    request->moderator = call.moderator;
                    return request;
                },
                _result, call);
        }

        Call call;

      private:
        std::string _path;
        X _data;
        std::optional<Y> _result;
    };

    template <class X>
    static std::shared_ptr<GetPromise<X>> Get(const std::string& url, ServerQuery query = {}) {
        return std::make_shared<GetPromise<X>>(Format(url), std::move(query));
    }
    template <class X, class Y>
    static std::shared_ptr<PostPromise<X, Y>> Post(const std::string& url, X data) {
        return std::make_shared<PostPromise<X, Y>>(Format(url), std::move(data));
    }

    // The attempts of one promise. Each attempt yields at least one frame.
    // No answer (network, timeout, the offline switch) and 429 back off and
    // retry, never faster than FIRST_PAUSE; a 5xx panics at once; any other
    // refusal panics with the server's message; a success ends with the model.
    template <class Request, class X>
    static Routine Attempts(std::function<std::unique_ptr<Request>()> make,
                            std::optional<X>& result, Call& call) {
        result.reset();
        call.offline = false;
        call.slow = false;
        call.refused = false;
        call.serverError = false;
        call.refusal.clear();
        double pause = FIRST_PAUSE;
        const double start = GameClock::TimePrecise();
        std::string lastMessage = UNREACHABLE_MESSAGE;
        for (;;) {
            co_await NextFrame();
            std::unique_ptr<Request> request = make();
            co_await request->Execute();
            switch (request->outcome()) {
                case RequestOutcome::Success:
                    result = request->response();
                    co_return;
                case RequestOutcome::ServerError:
                    call.serverError = true;
                    if (call.panics) Panic(SERVER_ERROR_MESSAGE);
                    co_return;
                case RequestOutcome::Refused:
                    call.refused = true;
                    if (call.refusalsReturned || !call.panics) {
                        call.refusal = request->message();
                        co_return;
                    }
                    Panic(request->message());
                    co_return;
                case RequestOutcome::NoInternet:
                case RequestOutcome::NetworkError:
                    call.slow = request->slow();
                    lastMessage = call.slow ? SLOW_MESSAGE : UNREACHABLE_MESSAGE;
                    if (call.offlineAware) {
                        call.offline = true;
                        co_return;
                    }
                    break;
                case RequestOutcome::RateLimited:
                    // After minutes of it, the server's own words say why.
                    if (!request->message().empty()) lastMessage = request->message();
                    break;
            }
            double wait = pause;
            if (request->outcome() == RequestOutcome::RateLimited && request->retryAfter() >= 0)
                wait = std::max(request->retryAfter(), FIRST_PAUSE);
            if (GameClock::TimePrecise() + wait - start > GIVE_UP_AFTER) {
                if (call.panics) Panic(lastMessage);
                co_return;
            }
            co_await Seconds(wait);
            pause = std::min(pause * 2, MAX_PAUSE);
        }
    }
};

}  // namespace dg
