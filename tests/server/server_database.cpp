#include "server_database.h"

#include <cstdlib>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "server/pg_test_database.h"

namespace dg::testing {
namespace {

// The databases made during the running test, dropped as it ends (the
// servers on them are gone by then: fixtures end before OnTestEnd).
std::map<std::string, std::unique_ptr<PgTestDatabase>>& Made() {
    static std::map<std::string, std::unique_ptr<PgTestDatabase>> made;
    return made;
}

class DropAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { Made().clear(); }
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropAtTestEnd);
    return true;
}();

}  // namespace

std::string ServerDatabase(const TempDir& dir) {
    const char* onPostgres = std::getenv("DRIFTGRID_TEST_SERVER_ON_POSTGRES");
    if (!onPostgres || !*onPostgres) return dir.File("courses.db");
    if (!PgAdminConninfo()) {
        // The skip takes effect once the fixture's SetUp returns; until then
        // it gets a SQLite file to start its server on.
        [] { GTEST_SKIP() << kNoPostgres; }();
        return dir.File("courses.db");
    }
    auto& db = Made()[dir.path().string()];
    if (!db) db = std::make_unique<PgTestDatabase>();
    return db->conninfo();
}

}  // namespace dg::testing
