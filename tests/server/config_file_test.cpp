// The server's config file: each `key = value` line is the long option of
// that name, the command line wins, mistakes name the file and the line, and
// no value (the database URL may hold a password) is ever repeated.
#include "server/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/server_process.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

using testing::TempDir;

// A program with options like the server's, and one flag.
struct Program {
    std::string port, database, moderators, publicLists;
    bool quiet = false;
    CommandOptions options{"driftgrid-server", "usage"};
    Program() {
        options.Value("--port", port)
            .Value("--database", database)
            .Value("--moderators", moderators)
            .Value("--public-lists", publicLists)
            .Flag("--quiet", quiet);
    }
};

std::vector<std::string> Arguments(const std::string& text) {
    Program p;
    ConfigFileResult result;
    std::string error;
    EXPECT_TRUE(ParseConfigText(text, "server.conf", p.options, result, error)) << error;
    return result.arguments;
}

std::string Error(const std::string& text) {
    Program p;
    ConfigFileResult result;
    std::string error;
    EXPECT_FALSE(ParseConfigText(text, "server.conf", p.options, result, error)) << text;
    return error;
}

TEST(ConfigFile, EachLineIsTheLongOptionOfItsName) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Arguments(""), V{});
    EXPECT_EQ(Arguments("# only a comment\n\n   \n\t# indented comment\n"), V{});
    EXPECT_EQ(Arguments("port = 5000\n"), (V{"--port", "5000"}));
    EXPECT_EQ(Arguments("port=5000"), (V{"--port", "5000"})) << "no final newline, no spaces";
    EXPECT_EQ(Arguments("\xEF\xBB\xBFport = 1\r\npublic-lists = all\r\n"),
              (V{"--port", "1", "--public-lists", "all"}))
        << "a byte order mark and CRLF lines";
    // A value runs to the end of the line: a conninfo keeps its spaces and '='.
    EXPECT_EQ(Arguments("database =  host=/run/postgresql dbname=courses user=driftgrid  \n"),
              (V{"--database", "host=/run/postgresql dbname=courses user=driftgrid"}));
    // A '#' inside a value is part of it.
    EXPECT_EQ(Arguments("moderators = /etc/driftgrid/mods#1\n"),
              (V{"--moderators", "/etc/driftgrid/mods#1"}));
    // Quotes keep spaces and allow an empty value.
    EXPECT_EQ(Arguments("moderators = \" /odd name \"\nport = \"\"\n"),
              (V{"--moderators", " /odd name ", "--port", ""}));
    // A flag: yes turns it on, no leaves it off.
    EXPECT_EQ(Arguments("quiet = yes\n"), V{"--quiet"});
    EXPECT_EQ(Arguments("quiet = off\n"), V{});
    EXPECT_EQ(Arguments("quiet = TRUE\n"), V{"--quiet"});
}

TEST(ConfigFile, MistakesNameTheFileAndTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"port 5000\n", "server.conf:1: expected 'key = value'"},
        {"\n\nthreads = 8\n", "server.conf:3: unknown setting 'threads'"},
        {"--port = 5000\n", "server.conf:1: write the key without its leading --"},
        {"Port = 5000\n", "server.conf:1: a key is lower-case"},
        {"port_file = x\n", "server.conf:1: a key is lower-case"},
        {" = 5000\n", "server.conf:1: a key is lower-case"},
        {"port = 1\nport = 2\n", "server.conf:2: 'port' is set twice (first on line 1)"},
        {"port =\n", "server.conf:1: 'port' has no value"},
        {"quiet = maybe\n", "server.conf:1: 'quiet' is a flag: yes or no"},
        {"config = /etc/other.conf\n", "cannot name another config file"},
        {"help = yes\n", "unknown setting 'help'"},
    };
    for (const Case& c : cases) {
        std::string error = Error(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
    // The value of a line in error is never repeated: it may be a secret.
    EXPECT_EQ(Error("database = postgresql://u:s3cret@db/courses\ndatabase = x\n").find("s3cret"),
              std::string::npos);
    EXPECT_EQ(Error("databse = postgresql://u:s3cret@db/courses\n").find("s3cret"),
              std::string::npos);
}

TEST(ConfigFile, TheCommandLineWinsOverTheFile) {
    TempDir dir;
    std::string conf = dir.File("server.conf");
    std::ofstream(conf) << "port = 7000\ndatabase = sqlite:/var/lib/driftgrid/courses.db\n";
    Program p;
    std::vector<std::string> args = {"driftgrid-server", "--port", "0",
                                     "--config",         conf,     "recount"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::vector<std::string> expanded, warnings;
    std::string error;
    ASSERT_TRUE(ExpandConfigFile(static_cast<int>(argv.size()), argv.data(), p.options, expanded,
                                 warnings, error))
        << error;
    EXPECT_EQ(expanded, (std::vector<std::string>{
                            "driftgrid-server", "--port", "7000", "--database",
                            "sqlite:/var/lib/driftgrid/courses.db", "--port", "0", "recount"}));
    std::vector<char*> parsed;
    for (std::string& a : expanded) parsed.push_back(a.data());
    std::vector<std::string> words;
    ASSERT_EQ(p.options.Parse(static_cast<int>(parsed.size()), parsed.data(), 1, &words),
              CommandOptions::kContinue);
    EXPECT_EQ(p.port, "0");
    EXPECT_EQ(p.database, "sqlite:/var/lib/driftgrid/courses.db");
    EXPECT_EQ(words, std::vector<std::string>{"recount"});
    EXPECT_TRUE(warnings.empty());

    // "--config" as another option's value is that value, not a config file.
    std::vector<std::string> odd = {"driftgrid-server", "--moderators", "--config"};
    argv.clear();
    for (std::string& a : odd) argv.push_back(a.data());
    expanded.clear();
    ASSERT_TRUE(ExpandConfigFile(static_cast<int>(argv.size()), argv.data(), p.options, expanded,
                                 warnings, error));
    EXPECT_EQ(expanded, odd);

    // A missing file, or two of them, is a mistake.
    std::vector<std::string> missing = {"driftgrid-server", "--config", dir.File("nothing")};
    argv.clear();
    for (std::string& a : missing) argv.push_back(a.data());
    EXPECT_FALSE(ExpandConfigFile(static_cast<int>(argv.size()), argv.data(), p.options, expanded,
                                  warnings, error));
    EXPECT_NE(error.find("cannot read the config file"), std::string::npos) << error;
    std::vector<std::string> twice = {"driftgrid-server", "--config", conf, "--config", conf};
    argv.clear();
    for (std::string& a : twice) argv.push_back(a.data());
    EXPECT_FALSE(ExpandConfigFile(static_cast<int>(argv.size()), argv.data(), p.options, expanded,
                                  warnings, error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
}

TEST(ConfigFile, APasswordInAFileEveryoneReadsIsWarnedAbout) {
    EXPECT_TRUE(DatabaseUrlHasPassword("postgresql://driftgrid:secret@db:5432/courses"));
    EXPECT_TRUE(DatabaseUrlHasPassword("postgres://u:p@/courses?host=/run/postgresql"));
    EXPECT_TRUE(DatabaseUrlHasPassword("host=db dbname=courses password = secret"));
    EXPECT_TRUE(DatabaseUrlHasPassword("postgresql://db/courses?user=u&password=secret"));
    EXPECT_FALSE(DatabaseUrlHasPassword("postgresql://driftgrid@db:5432/courses"));
    EXPECT_FALSE(DatabaseUrlHasPassword("host=/run/postgresql dbname=courses user=driftgrid"));
    EXPECT_FALSE(DatabaseUrlHasPassword("sqlite:/var/lib/driftgrid/courses.db"));
    EXPECT_FALSE(DatabaseUrlHasPassword("postgresql://[::1]:5432/courses"));

    TempDir dir;
    std::string conf = dir.File("server.conf");
    std::ofstream(conf) << "database = postgresql://driftgrid:s3cret@db/courses\n";
    Program p;
    ConfigFileResult result;
    std::string error;
    chmod(conf.c_str(), 0600);
    ASSERT_TRUE(ReadConfigFile(conf, p.options, result, error)) << error;
    EXPECT_TRUE(result.warnings.empty());
    chmod(conf.c_str(), 0644);
    result = {};
    ASSERT_TRUE(ReadConfigFile(conf, p.options, result, error)) << error;
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("~/.pgpass"), std::string::npos) << result.warnings[0];
    EXPECT_EQ(result.warnings[0].find("s3cret"), std::string::npos) << result.warnings[0];
    // Not a file: a directory is refused before anything is read.
    EXPECT_FALSE(ReadConfigFile(dir.path().string(), p.options, result, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// The real server: settings from the file, the command line over them.
TEST(ConfigFile, TheServerTakesItsSettingsFromTheFile) {
    TempDir dir;
    std::string conf = dir.File("server.conf");
    // The port from the file is out of range: the command line's --port 0
    // (ServerProcess gives it) must win, or the server would refuse to start.
    std::ofstream(conf) << "# test config\nport = 70000\nlog-format = text\nrate-limits = off\n"
                        << "drain-seconds = 0\n";
    testing::ServerProcess server(dir, dir.File("courses.db"), {"--config", conf});
    ASSERT_GT(server.port, 0) << testing::ReadWholeFile(server.errFile);
    EXPECT_EQ(server.Get("/healthz").status, 200);
    server.Signal(SIGTERM);
    // The access log is in the text form the file asked for, not JSON.
    server.WaitExit(20);
    std::string log = testing::ReadWholeFile(server.logFile);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0], '{') << log;
    EXPECT_NE(log.find("/healthz"), std::string::npos) << log;

    // A database named only in the file, used by a command.
    std::string db = dir.File("from-config.db");
    std::ofstream(conf) << "database = sqlite:" << db << "\n";
    std::string out;
    EXPECT_EQ(testing::RunServerCommand(dir, {"--config", conf, "recount"}, out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(db)) << out;

    // A mistake in the file: exit 2, the file and line named, the value not.
    std::ofstream(conf) << "port = 5000\ndatabse = postgresql://u:s3cret@db/courses\n";
    EXPECT_EQ(testing::RunServerCommand(dir, {"--config", conf}, out), 2);
    EXPECT_NE(out.find(conf + ":2: unknown setting 'databse'"), std::string::npos) << out;
    EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
    // --help still answers with a broken file, and lists --config.
    EXPECT_EQ(testing::RunServerCommand(dir, {"--config", conf, "--help"}, out), 0);
    EXPECT_NE(out.find("--config FILE"), std::string::npos) << out;
}

}  // namespace
}  // namespace dg
