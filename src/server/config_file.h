#pragma once
// The server's config file (/etc/driftgrid/server.conf in the package): one
// setting a line, `key = value`, where each key is the name of one of the
// server's long options without its "--" (`port = 5000` is `--port 5000`).
// The reader knows no option of its own: whatever option the server has, the
// file can set, and an option added to the server works in the file at once.
// Options on the command line override the file.
//
//   # a comment (only at the start of a line)
//   port = 5000
//   database = host=/run/postgresql dbname=courses user=driftgrid
//   moderators = "/etc/driftgrid/moderators"
//   some-flag = yes              (a flag: yes/no, true/false, on/off, 1/0)
//
// A value runs to the end of its line, spaces trimmed; double quotes around
// it keep spaces or an empty value. A key the server does not know, a key
// set twice, or a line that is no setting is an error naming the file and the
// line. Neither the errors nor anything else here repeat a value: the
// database URL may hold a secret.
#include <string>
#include <vector>

#include "platform/command_options.h"

namespace dg {

struct ConfigFileResult {
    // The file's settings as command-line arguments, in the file's order:
    // "--port", "5000", "--some-flag", ...
    std::vector<std::string> arguments;
    // Said on standard error, the run goes on (such as a password in a file
    // that every user may read).
    std::vector<std::string> warnings;
};

// Reads the config file `path` against `options`. False with `error` set when
// the file cannot be read or holds a mistake.
bool ReadConfigFile(const std::string& path, const CommandOptions& options,
                    ConfigFileResult& result, std::string& error);
// The same for text already read; `name` stands for the file in messages.
bool ParseConfigText(const std::string& text, const std::string& name,
                     const CommandOptions& options, ConfigFileResult& result, std::string& error);

// The command line with `--config FILE` (or `--config=FILE`) taken out and
// the file's settings put in front of the other arguments, so that the
// command line wins: argv[0], the file's arguments, then argv[1...] less the
// --config pair. Without --config the command line is returned as it is.
// Warnings go to `warnings`; false with `error` set on a mistake.
bool ExpandConfigFile(int argc, char** argv, const CommandOptions& options,
                      std::vector<std::string>& expanded, std::vector<std::string>& warnings,
                      std::string& error);

// CommandOptions::Parse over the expanded command line: what a server's main
// calls in place of Parse. Prints the warnings and reports a mistake in the
// file as a mistake on the command line (exit code 2).
int ParseWithConfigFile(CommandOptions& options, int argc, char** argv,
                        std::vector<std::string>* words);

// Whether a database URL or libpq conninfo carries a password
// (postgresql://user:secret@host/..., password=...).
bool DatabaseUrlHasPassword(const std::string& url);

}  // namespace dg
