// driftgrid-server: serves player courses to the game over HTTP.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "course/entities.h"
#include "platform/command_options.h"
#include "platform/paths.h"
#include "platform/server/http_server.h"
#include "server/access_log.h"
#include "server/config_file.h"
#include "server/course_server.h"
#include "server/database.h"
#include "server/run_verifier.h"
#include "server/store.h"

namespace {

const char* kUsage =
    "Usage: driftgrid-server [options] [recount]\n"
    "Serves the game's player courses over HTTP.\n"
    "\n"
    "  --config FILE          read options from FILE, one \"option = value\" a line (the\n"
    "                         long options below without their --); the command line wins\n"
    "  --host ADDRESS         address to listen on (default 127.0.0.1; TLS ends at a proxy)\n"
    "  --port N               port to listen on, 0 for any free port (default 5000)\n"
    "  --port-file FILE       write the port listened on to FILE once ready\n"
    "  --database URL         sqlite:PATH or a file path (default sqlite:courses.db),\n"
    "                         or postgresql://... or a libpq conninfo (\"host=... dbname=...\")\n"
    "  --moderators FILE      moderator tokens: lines of \"name sha256-hex-of-token\"\n"
    "  --log-format FORMAT    access log on stdout: json (default) or text\n"
    "  --trusted-proxy LIST   proxy addresses (comma-separated) whose X-Forwarded-For\n"
    "                         is believed for the per-address limits; no others are\n"
    "  --rate-limits on|off   per-address and per-player limits (default on)\n"
    "  --threads N            worker threads (default 64)\n"
    "  --check-workers N      uploaded runs replayed at once (default: one per core)\n"
    "  --check-queue N        runs waiting for a free checker beyond those (default 64);\n"
    "                         one more is answered busy\n"
    "  --public-lists WHICH   verified (default): public lists show only courses whose\n"
    "                         author's run won when the server replayed it; all: every\n"
    "                         course (for a local server)\n"
    "  --web DIR              the web pages' files (default: DRIFTGRID_WEB, else the web\n"
    "                         folder beside the program or in share/driftgrid/web)\n"
    "  --public-url URL       the site's own address (https://host) for the preview tags\n"
    "                         of the course pages (default: the request's Host, over http)\n"
    "  --drain-seconds N      on SIGTERM, answer /healthz with 503 this long before\n"
    "                         stopping (default 5)\n"
    "  --help, --version\n"
    "\n"
    "recount rebuilds every course's counts from its runs, prints how many changed\n"
    "and exits. On SIGTERM the server drains: /healthz answers 503, requests in flight\n"
    "finish, and it exits 0.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", port = "5000", portFile, database = "sqlite:courses.db",
                moderatorFile, logFormat = "json", rateLimits = "on", threads = "64",
                drainSeconds = "5", publicLists = "verified", trustedProxies, webDir, publicUrl,
                checkWorkers = std::to_string(dg::RunVerifier::DefaultWorkers()), checkQueue = "64";
    dg::CommandOptions options("driftgrid-server", kUsage);
    options.Value("--host", host)
        .Value("--port", port)
        .Value("--port-file", portFile)
        .Value("--database", database)
        .Value("--moderators", moderatorFile)
        .Value("--log-format", logFormat)
        .Value("--rate-limits", rateLimits)
        .Value("--threads", threads)
        .Value("--check-workers", checkWorkers)
        .Value("--check-queue", checkQueue)
        .Value("--drain-seconds", drainSeconds)
        .Value("--public-lists", publicLists)
        .Value("--trusted-proxy", trustedProxies)
        .Value("--web", webDir)
        .Value("--public-url", publicUrl);
    std::vector<std::string> words;
    int parsed = dg::ParseWithConfigFile(options, argc, argv, &words);
    if (parsed != dg::CommandOptions::kContinue) return parsed;

    long long portNumber = 0, threadCount = 0, drain = 0, checkWorkerCount = 0,
              checkQueueLength = 0;
    dg::AccessLog::Format format;
    if (!dg::ParseWholeNumber(port, 0, 65535, portNumber))
        return options.Fail("--port must be a number from 0 to 65535");
    if (!dg::ParseWholeNumber(threads, 1, 1024, threadCount))
        return options.Fail("--threads must be a number from 1 to 1024");
    if (!dg::ParseWholeNumber(checkWorkers, 1, 256, checkWorkerCount))
        return options.Fail("--check-workers must be a number from 1 to 256");
    if (!dg::ParseWholeNumber(checkQueue, 0, 4096, checkQueueLength))
        return options.Fail("--check-queue must be a number from 0 to 4096");
    if (!dg::ParseWholeNumber(drainSeconds, 0, 15, drain))
        return options.Fail("--drain-seconds must be a number from 0 to 15");
    if (!dg::ParseLogFormat(logFormat, format))
        return options.Fail("--log-format must be json or text");
    if (rateLimits != "on" && rateLimits != "off")
        return options.Fail("--rate-limits must be on or off");
    if (publicLists != "verified" && publicLists != "all")
        return options.Fail("--public-lists must be verified or all");
    if (!publicUrl.empty()) {
        bool scheme = publicUrl.starts_with("https://") || publicUrl.starts_with("http://");
        while (publicUrl.ends_with("/")) publicUrl.pop_back();
        size_t host = publicUrl.find("://") + 3;
        if (!scheme || host >= publicUrl.size() ||
            publicUrl.find_first_of("/?#\"<> ", host) != std::string::npos)
            return options.Fail("--public-url takes a site address such as https://example.org");
    }
    bool recount = false;
    for (const std::string& w : words) {
        if (w != "recount") return options.Fail("unexpected argument '" + w + "'");
        recount = true;
    }

    // Signals go to one thread that waits for them; set before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    dg::CourseServerOptions serverOptions;
    serverOptions.rateLimits = rateLimits == "on";
    serverOptions.verifiedOnly = publicLists == "verified";
    for (size_t start = 0; start < trustedProxies.size();) {
        size_t comma = trustedProxies.find(',', start);
        if (comma == std::string::npos) comma = trustedProxies.size();
        if (comma > start)
            serverOptions.trustedProxies.push_back(trustedProxies.substr(start, comma - start));
        start = comma + 1;
    }
    std::string error;
    if (!moderatorFile.empty()) {
        auto moderators = dg::Moderators::Load(moderatorFile, error);
        if (!moderators) {
            std::fprintf(stderr, "driftgrid-server: %s\n", error.c_str());
            return 1;
        }
        serverOptions.moderators = std::move(*moderators);
    }
    auto storeOptions = dg::OpenDatabase(database, error);
    if (!storeOptions) {
        std::fprintf(stderr, "driftgrid-server: %s\n", error.c_str());
        return 1;
    }
    dg::Entities::Initialize();
    std::unique_ptr<dg::Store> store;
    try {
        store = std::make_unique<dg::Store>(*storeOptions);
        if (recount) {
            std::printf("%d\n", store->recount());
            return 0;
        }
        if (int orphans = store->orphans())
            std::fprintf(stderr,
                         "driftgrid-server: %d courses without their data (or data "
                         "without its course)\n",
                         orphans);
    } catch (const dg::SqlError& e) {
        std::fprintf(stderr, "driftgrid-server: %s\n", e.what());
        return 1;
    }

    // A run waits at most this long for its replay. A burst of clears (a
    // daily course's players) queues behind the checkers: four of them check
    // about 350 a second, so 64 waiting clear in a fifth of a second.
    dg::RunVerifier verifier(std::chrono::seconds(10), static_cast<size_t>(checkQueueLength),
                             static_cast<size_t>(checkWorkerCount));
    serverOptions.verifier = &verifier;
    if (!webDir.empty()) dg::Paths::SetWebDir(webDir);
    std::string warning;
    serverOptions.web = dg::WebFiles::Load(dg::Paths::WebDir(), warning);
    if (!warning.empty()) std::fprintf(stderr, "driftgrid-server: %s\n", warning.c_str());
    serverOptions.publicUrl = publicUrl;
    dg::CourseServer courses(*store, std::move(serverOptions));
    dg::HttpServer::Options httpOptions;
    httpOptions.threads = static_cast<int>(threadCount);
    dg::HttpServer http(httpOptions);
    dg::AccessLog log(stdout, format);
    http.SetLogger([&log](const dg::HttpRequest& q, const dg::HttpResponse& r, size_t bytes,
                          int64_t us) { log.Add(q, r, bytes, us); });
    courses.Install(http);
    int bound = http.Bind(host, static_cast<int>(portNumber));
    if (bound < 0) {
        std::fprintf(stderr, "driftgrid-server: cannot listen on %s:%s\n", host.c_str(),
                     port.c_str());
        return 1;
    }
    if (!portFile.empty()) {
        // Written whole under another name first, so a reader never sees half a number.
        std::string partial = portFile + ".partial";
        std::ofstream(partial) << bound << "\n";
        std::rename(partial.c_str(), portFile.c_str());
    }
    std::fprintf(stderr, "driftgrid-server: listening on %s:%d\n", host.c_str(), bound);

    std::thread signals([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        std::fprintf(stderr, "driftgrid-server: draining\n");
        courses.StartDraining();
        // A stuck request must not keep the process alive for ever.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::fprintf(stderr, "driftgrid-server: drain timed out\n");
            _exit(1);
        }).detach();
        std::this_thread::sleep_for(std::chrono::seconds(drain));
        http.Stop();
    });
    bool ran = http.Run();
    if (!ran) {
        // Listening ended without a signal: wake the signal thread to finish.
        pthread_kill(signals.native_handle(), SIGTERM);
    }
    signals.join();
    std::fprintf(stderr, "driftgrid-server: stopped\n");
    return 0;
}
