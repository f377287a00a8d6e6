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

// Reads the command line and an optional config file into text variables, checks them, and then
// brings the server up in dependency order: database, run verifier, web files, course server, HTTP
// server. The main thread then stays inside http.Run while one other thread waits for a stop
// signal, starts the drain and stops the HTTP server, which lets main finish. Start-up failures
// after the option checks print one line to stderr and return 1. With the word recount, the
// program stops right after the database work and opens no port.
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
    "  --threads N            worker threads for the checks and handlers, which may\n"
    "                         wait on the database (default: as many as the database\n"
    "                         keeps connections, 9 for SQLite and 16 for PostgreSQL;\n"
    "                         more only queue for those); connections hold none\n"
    "  --io-threads N         event loops that read and write connections (default:\n"
    "                         one per core the process may run on, at most 4)\n"
    "  --queue-limit N        requests waiting for a worker; past it they are answered\n"
    "                         503 with Retry-After (default 1024)\n"
    "  --max-connections N    open connections in all (default: what the open-file\n"
    "                         limit allows, which the server raises to its hard limit)\n"
    "  --max-connections-per-address N\n"
    "                         open connections from one address (default 512; the\n"
    "                         --trusted-proxy addresses have no cap); over a cap, a\n"
    "                         connection gets 503 with Retry-After and is closed\n"
    "  --head-timeout SECONDS a request's line and headers must arrive within this\n"
    "                         (default 10)\n"
    "  --body-timeout SECONDS a request's body must arrive within this of its\n"
    "                         headers (default 30)\n"
    "  --keep-alive-seconds N an idle connection is closed after this (default 5)\n"
    "  --keep-alive-requests N  a connection is closed after this many (default 1000)\n"
    "  --share-port           let other processes listen on the same port\n"
    "                         (SO_REUSEPORT); without it a port in use is refused\n"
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
    // Numbers are kept as text until the parse is over, so defaults, config file and command line
    // pass through the same range checks below. The defaults are repeated in kUsage, so change
    // both together.
    std::string host = "127.0.0.1", port = "5000", portFile, database = "sqlite:courses.db",
                moderatorFile, logFormat = "json", rateLimits = "on", threads = "0",
                drainSeconds = "5", publicLists = "verified", trustedProxies, ioThreads = "0",
                queueLimit = "1024", maxConnections = "0", maxPerAddress = "512",
                headTimeout = "10", bodyTimeout = "30", keepAliveSeconds = "5",
                keepAliveRequests = "1000";
    std::string webDir, publicUrl, checkWorkers = std::to_string(dg::RunVerifier::DefaultWorkers()),
                                   checkQueue = "64";
    bool sharePort = false;
    dg::CommandOptions options("driftgrid-server", kUsage);
    // The parser is bound to the variables themselves: nothing else fills them, and they are read
    // only after ParseWithConfigFile has returned.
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
        .Value("--public-url", publicUrl)
        .Value("--io-threads", ioThreads)
        .Value("--queue-limit", queueLimit)
        .Value("--max-connections", maxConnections)
        .Value("--max-connections-per-address", maxPerAddress)
        .Value("--head-timeout", headTimeout)
        .Value("--body-timeout", bodyTimeout)
        .Value("--keep-alive-seconds", keepAliveSeconds)
        .Value("--keep-alive-requests", keepAliveRequests)
        .Flag("--share-port", sharePort);
    std::vector<std::string> words;
    // Any result but kContinue ends the program here and becomes its exit status.
    int parsed = dg::ParseWithConfigFile(options, argc, argv, &words);
    if (parsed != dg::CommandOptions::kContinue) return parsed;

    long long portNumber = 0, threadCount = 0, drain = 0, checkWorkerCount = 0,
              checkQueueLength = 0;
    dg::AccessLog::Format format;
    // Port 0 passes on purpose: Bind then picks a free port and returns the real number, which is
    // what the port file and the listening message show.
    if (!dg::ParseWholeNumber(port, 0, 65535, portNumber))
        return options.Fail("--port must be a number from 0 to 65535");
    if (!dg::ParseWholeNumber(threads, 0, 1024, threadCount))
        return options.Fail("--threads must be a number from 1 to 1024");
    if (!dg::ParseWholeNumber(checkWorkers, 1, 256, checkWorkerCount))
        return options.Fail("--check-workers must be a number from 1 to 256");
    if (!dg::ParseWholeNumber(checkQueue, 0, 4096, checkQueueLength))
        return options.Fail("--check-queue must be a number from 0 to 4096");
    // The cap of 15 belongs with the 20 second limit in the signal thread. That limit starts
    // before this wait does, so the longest drain still leaves about 5 seconds for http.Stop and
    // the requests in flight.
    if (!dg::ParseWholeNumber(drainSeconds, 0, 15, drain))
        return options.Fail("--drain-seconds must be a number from 0 to 15");
    dg::HttpServer::Options httpOptions;
    httpOptions.threads = static_cast<int>(threadCount);
    // One numeric option with its limits. Both references point at locals of main: text at the
    // option's string and out at the field of httpOptions that receives the number, so a row must
    // not outlive either.
    struct Bounded {
        const char* name;
        const std::string& text;
        long long min, max;
        int& out;
    };
    const Bounded bounded[] = {
        {"--io-threads", ioThreads, 0, 64, httpOptions.ioThreads},
        {"--queue-limit", queueLimit, 1, 1000000, httpOptions.queueLimit},
        {"--max-connections", maxConnections, 0, 1000000, httpOptions.maxConnections},
        {"--max-connections-per-address", maxPerAddress, 1, 1000000,
         httpOptions.maxConnectionsPerAddress},
        {"--head-timeout", headTimeout, 1, 600, httpOptions.headTimeoutSeconds},
        {"--body-timeout", bodyTimeout, 1, 600, httpOptions.bodyTimeoutSeconds},
        {"--keep-alive-seconds", keepAliveSeconds, 1, 600, httpOptions.keepAliveSeconds},
        {"--keep-alive-requests", keepAliveRequests, 1, 1000000, httpOptions.keepAliveRequests},
    };
    // The first value out of range ends the program, with a message built from its row: a
    // --head-timeout of 0 gives "--head-timeout must be a number from 1 to 600".
    for (const Bounded& b : bounded) {
        long long value = 0;
        if (!dg::ParseWholeNumber(b.text, b.min, b.max, value))
            return options.Fail(std::string(b.name) + " must be a number from " +
                                std::to_string(b.min) + " to " + std::to_string(b.max));
        // The row is const, but out is a reference, so this writes straight into httpOptions. The
        // largest max in the table is 1000000, which fits an int.
        b.out = static_cast<int>(value);
    }
    httpOptions.sharePort = sharePort;
    // This call gives format its first value, so it has to come before the access log is built
    // from it.
    if (!dg::ParseLogFormat(logFormat, format))
        return options.Fail("--log-format must be json or text");
    if (rateLimits != "on" && rateLimits != "off")
        return options.Fail("--rate-limits must be on or off");
    if (publicLists != "verified" && publicLists != "all")
        return options.Fail("--public-lists must be verified or all");
    if (!publicUrl.empty()) {
        bool scheme = publicUrl.starts_with("https://") || publicUrl.starts_with("http://");
        while (publicUrl.ends_with("/")) publicUrl.pop_back();
        // Here host is an offset, hiding the listening address only inside this block. For an
        // https address "://" is found at 5, so the host begins at 8. Trailing slashes are already
        // gone by then, so a slash found from 8 on means a path, and the option is refused.
        size_t host = publicUrl.find("://") + 3;
        if (!scheme || host >= publicUrl.size() ||
            publicUrl.find_first_of("/?#\"<> ", host) != std::string::npos)
            return options.Fail("--public-url takes a site address such as https://example.org");
    }
    bool recount = false;
    for (const std::string& w : words) {
        // recount is the only plain word accepted; giving it twice is the same as giving it once.
        if (w != "recount") return options.Fail("unexpected argument '" + w + "'");
        recount = true;
    }

    // Signals go to one thread that waits for them; set before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit this mask. A thread started earlier would still have the signals
    // unblocked and could be killed by SIGTERM's default action before sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // By default, writing to a connection the client has closed would kill the whole process;
    // ignored, the write just fails with an error.
    signal(SIGPIPE, SIG_IGN);

    dg::CourseServerOptions serverOptions;
    serverOptions.rateLimits = rateLimits == "on";
    serverOptions.verifiedOnly = publicLists == "verified";
    // Splits at commas and drops empty pieces, but does not trim spaces. "a,,b" gives a, skips the
    // empty piece at 2, then gives b. The last piece has no comma, so its end is the text's size,
    // and start then moves past that and ends the loop.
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
    // Kept until later, because its writers and readers also decide the default number of worker
    // threads.
    auto storeOptions = dg::OpenDatabase(database, error);
    if (!storeOptions) {
        std::fprintf(stderr, "driftgrid-server: %s\n", error.c_str());
        return 1;
    }
    dg::Entities::Initialize();
    // A pointer, so that the store can be built inside the try block and still live until main
    // returns; the course server refers to it all that time.
    std::unique_ptr<dg::Store> store;
    try {
        store = std::make_unique<dg::Store>(*storeOptions);
        // Prints only the number on stdout, where a script can read it, and leaves before the
        // verifier or any socket exists.
        if (recount) {
            std::printf("%d\n", store->recount());
            return 0;
        }
        // A count other than zero is only reported; the server still starts.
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
    // Only the address is handed over, so the verifier has to outlive the course server. It does,
    // since locals are destroyed in reverse order and courses is declared later.
    serverOptions.verifier = &verifier;
    if (!webDir.empty()) dg::Paths::SetWebDir(webDir);
    std::string warning;
    // The folder given by --web must be set before WebDir is asked for it. A warning from loading
    // is printed but does not stop the start.
    serverOptions.web = dg::WebFiles::Load(dg::Paths::WebDir(), warning);
    if (!warning.empty()) std::fprintf(stderr, "driftgrid-server: %s\n", warning.c_str());
    serverOptions.publicUrl = publicUrl;
    // Workers beyond the database's connections would only wait for one.
    if (httpOptions.threads == 0)
        httpOptions.threads = storeOptions->writers + storeOptions->readers;
    // A proxy's connections carry many clients: no per-address cap for it.
    httpOptions.uncappedAddresses = serverOptions.trustedProxies;
    dg::CourseServer courses(*store, std::move(serverOptions));
    dg::HttpServer http(httpOptions);
    dg::AccessLog log(stdout, format);
    // The lambda holds log by reference and not a copy, so log has to be a local of main that
    // lasts for the whole run.
    http.SetLogger([&log](const dg::HttpRequest& q, const dg::HttpResponse& r, size_t bytes,
                          int64_t us) { log.Add(q, r, bytes, us); });
    // The course server is attached before Bind, so the HTTP server is complete by the time it has
    // a port.
    courses.Install(http);
    std::string bindError;
    int bound = http.Bind(host, static_cast<int>(portNumber), &bindError);
    // A negative result means failure, with the reason in bindError; otherwise bound is the port
    // in use, which differs from portNumber when that was 0.
    if (bound < 0) {
        std::fprintf(stderr, "driftgrid-server: cannot listen on %s:%s: %s\n", host.c_str(),
                     port.c_str(), bindError.c_str());
        return 1;
    }
    if (!portFile.empty()) {
        // Written whole under another name first, so a reader never sees half a number.
        std::string partial = portFile + ".partial";
        // The stream is a temporary, destroyed at the end of this statement, so the number is
        // flushed and the file closed before the rename. The partial name lies in the same folder,
        // so the rename replaces the target in one step.
        std::ofstream(partial) << bound << "\n";
        std::rename(partial.c_str(), portFile.c_str());
    }
    std::fprintf(stderr, "driftgrid-server: listening on %s:%d\n", host.c_str(), bound);

    // Captures main's locals by reference, which holds only because main joins this thread before
    // returning.
    std::thread signals([&] {
        int received = 0;
        // Returns for SIGTERM or SIGINT, whichever comes first. Both stay blocked and nothing
        // waits for them again, so a second signal does not shorten the drain.
        sigwait(&stopSignals, &received);
        std::fprintf(stderr, "driftgrid-server: draining\n");
        // Draining begins while the server still accepts requests, so a load balancer can see the
        // failing health check and send its traffic elsewhere before Stop.
        courses.StartDraining();
        // A stuck request must not keep the process alive for ever.
        std::thread([] {
            // Counted from the start of the drain, not from Stop: with the default drain of 5
            // seconds, about 15 remain for finishing. The thread is detached and captures nothing,
            // so main need not wait for it, and a normal exit simply ends it.
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::fprintf(stderr, "driftgrid-server: drain timed out\n");
            // _exit skips destructors and exit handlers, which might themselves wait for the stuck
            // request.
            _exit(1);
        }).detach();
        std::this_thread::sleep_for(std::chrono::seconds(drain));
        http.Stop();
    });
    // Blocks the main thread for the server's whole working life.
    bool ran = http.Run();
    // The signal thread would otherwise sit in sigwait and the join below would never return. The
    // signal is aimed at that thread, which then goes through the same drain and Stop as for a
    // real one.
    if (!ran) {
        // Listening ended without a signal: wake the signal thread to finish.
        pthread_kill(signals.native_handle(), SIGTERM);
    }
    // Needed on both paths: the thread uses courses and http, and destroying a std::thread that
    // was not joined ends the program through std::terminate.
    signals.join();
    std::fprintf(stderr, "driftgrid-server: stopped\n");
    return 0;
}
