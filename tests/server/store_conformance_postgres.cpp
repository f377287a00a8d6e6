#include <memory>

#include "platform/server/pg_connection.h"
#include "platform/server/sqlite_connection.h"
#include "server/pg_test_database.h"
#include "store_conformance.h"

namespace dg::testing {
namespace {

// Connections to a fresh database of their own, dropped once the store and
// every copy of the factory are gone.
SqlConnectionFactory PostgresBackend(const std::string& dir) {
    if (!PgAdminConninfo()) {
        // The skip takes effect once SetUp returns; until then the fixture
        // needs a store, so it gets a throwaway one in its own directory.
        [] { GTEST_SKIP() << kNoPostgres; }();
        return SqliteFactory(dir + "/stand-in.db");
    }
    auto db = std::make_shared<PgTestDatabase>();
    SqlConnectionFactory connect = PostgresFactory(db->conninfo());
    return [db, connect] { return connect(); };
}

INSTANTIATE_TEST_SUITE_P(Postgres, StoreConformance, ::testing::Values(&PostgresBackend));

}  // namespace
}  // namespace dg::testing
