#pragma once
// A fresh PostgreSQL database for one test, dropped when the test ends.
// The cluster comes from DRIFTGRID_TEST_POSTGRES (scripts/pg_cluster.sh
// starts one for scripts/test.sh); without it the tests that need one skip.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/server/pg_connection.h"

namespace dg::testing {

inline const char* PgAdminConninfo() {
    const char* conninfo = std::getenv("DRIFTGRID_TEST_POSTGRES");
    return conninfo && *conninfo ? conninfo : nullptr;
}

inline constexpr const char* kNoPostgres =
    "no PostgreSQL: DRIFTGRID_TEST_POSTGRES is not set (scripts/test.sh, or "
    "scripts/pg_cluster.sh COMMAND, provides one)";

#define DG_REQUIRE_POSTGRES() \
    if (!::dg::testing::PgAdminConninfo()) GTEST_SKIP() << ::dg::testing::kNoPostgres

class PgTestDatabase {
  public:
    // Needs PgAdminConninfo().
    PgTestDatabase() {
        static std::atomic<int> counter{0};
        std::random_device random;
        _name = "dg_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                std::to_string(random() % 1000000);
        OpenPostgres(PgAdminConninfo())->Exec("CREATE DATABASE " + _name);
        // In a conninfo the last value of a key wins.
        _conninfo = std::string(PgAdminConninfo()) + " dbname=" + _name;
    }
    ~PgTestDatabase() {
        try {
            OpenPostgres(PgAdminConninfo())
                ->Exec("DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
        } catch (const SqlError& e) {
            ADD_FAILURE() << "could not drop " << _name << ": " << e.what();
        }
    }
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const std::string& name() const { return _name; }
    const std::string& conninfo() const { return _conninfo; }

  private:
    std::string _name;
    std::string _conninfo;
};

}  // namespace dg::testing
