#pragma once
// The database the server binary runs on in the end-to-end tests: a SQLite
// file in the test's own directory; or, when DRIFTGRID_TEST_SERVER_ON_POSTGRES
// is set (the "server.postgres" test), a fresh PostgreSQL database of its
// own, dropped when the test ends. Without a cluster to make one in, the
// test is skipped.
#include <string>

#include "support/temp_dir.h"

namespace dg::testing {

// The same database for the same directory, as often as it is asked for.
std::string ServerDatabase(const TempDir& dir);

}  // namespace dg::testing
