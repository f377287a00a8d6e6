/*
 * Runs the shared store tests on SQLite, with courses.db kept in each test's own temporary
 * directory.
 */
#include "platform/server/sqlite_connection.h"
#include "store_conformance.h"

namespace dg::testing {
namespace {

SqlConnectionFactory SqliteBackend(const std::string& dir) {
    return SqliteFactory(dir + "/courses.db");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Values(&SqliteBackend));

}  // namespace
}  // namespace dg::testing
