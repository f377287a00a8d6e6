/*
 * Checks how the command line turns --server into a base URL: an accepted one is stored with a
 * trailing slash, a refused one leaves the option empty and gives an error that names the reason.
 * It also checks that the help text lists the option and that --offline sets its flag.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace dg {
namespace {

TEST(ServerOption, TakesOnlyAnHttpBaseUrl) {
    struct Case {
        std::vector<std::string> args;
        std::string url;    // kept, when accepted
        std::string error;  // part of the message, when refused
    };
    const Case cases[] = {
        {{"--server", "http://127.0.0.1:5123"}, "http://127.0.0.1:5123/", ""},
        {{"--server", "https://courses.example/api/"}, "https://courses.example/api/", ""},
        {{"--server"}, "", "needs a value"},
        {{"--server", "127.0.0.1:5000"}, "", "http:// or https://"},
        {{"--server", "file:///etc/passwd"}, "", "http:// or https://"},
        {{"--server", "http://h/?deviceId=x"}, "", "http:// or https://"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string error;
        bool ok = ParseCommandLine(c.args, options, error);
        EXPECT_EQ(ok, c.error.empty()) << c.args.back();
        EXPECT_EQ(options.serverUrl, c.url) << c.args.back();
        // Accepted cases have an empty expected text, which find() locates at position 0, so this
        // line holds for them as well.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_NE(std::string(CommandLineHelp()).find("--server URL"), std::string::npos);
    GameOptions offline;
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"--offline"}, offline, error));
    EXPECT_TRUE(offline.offline);
}

}  // namespace
}  // namespace dg
