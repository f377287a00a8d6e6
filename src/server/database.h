#pragma once
// Which database a server instance uses, from the URL on its command line.
#include <optional>
#include <string>

#include "server/store.h"

namespace dg {

// "sqlite:PATH", "sqlite://PATH" or a plain file path: SQLite, held by this
// instance alone (a second one on the same file is refused), after an
// integrity check. Nothing, with `error` set, for anything else.
std::optional<StoreOptions> OpenDatabase(const std::string& url, std::string& error);

}  // namespace dg
