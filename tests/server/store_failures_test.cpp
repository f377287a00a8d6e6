// A failure in the middle of a store call, of any kind, leaves the store
// usable and the database as it was before the call.
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "platform/server/sqlite_connection.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

// Passes everything to a real connection, but throws `T` once when a
// statement containing `trigger` is prepared while `armed` is set.
template <class T>
class FailingConnection : public SqlConnection {
  public:
    FailingConnection(std::unique_ptr<SqlConnection> real, const std::string& trigger, bool& armed)
        : _real(std::move(real)), _trigger(trigger), _armed(armed) {}
    const SqlDialect& dialect() const override { return _real->dialect(); }
    SqlStatement& Prepare(const std::string& sql) override {
        if (_armed && sql.find(_trigger) != std::string::npos) {
            _armed = false;
            throw T();
        }
        return _real->Prepare(sql);
    }
    void Exec(const std::string& sql) override { _real->Exec(sql); }
    void Rollback() noexcept override { _real->Rollback(); }
    bool Alive() override { return _real->Alive(); }

  private:
    std::unique_ptr<SqlConnection> _real;
    std::string _trigger;
    bool& _armed;
};

struct InjectedError : SqlError {
    InjectedError() : SqlError(Kind::OTHER, "injected") {}
};

template <class T>
void UploadSurvivesAFailure() {
    TempDir dir;
    bool armed = false;
    std::string path = dir.File("courses.db");
    SqlConnectionFactory connect = [&] {
        return std::make_unique<FailingConnection<T>>(OpenSqlite(path), "INSERT INTO course_data",
                                                      armed);
    };
    Store store(StoreOptions{connect, 1, 1});
    int32_t owner = store.playerForDevice(std::string(32, 'd')).id;
    PutCourse put;
    put.actorId = owner;
    put.name = "Loop";
    put.stream = "stream bytes";
    put.sha256 = std::string(32, 's');
    armed = true;
    EXPECT_THROW(store.putCourse(put), T);
    // Nothing of the failed call stayed, and the next call works.
    EXPECT_TRUE(store.list({"Yours", owner, owner, 0, 15, false, false}).empty());
    EXPECT_EQ(store.orphans(), 0);
    PutCourseResult again = store.putCourse(put);
    EXPECT_EQ(again.status, StoreStatus::OK);
    EXPECT_EQ(store.course(again.id, owner)->stream, "stream bytes");
}

TEST(StoreFailures, ASqlErrorMidCallRollsBack) {
    UploadSurvivesAFailure<InjectedError>();
}
TEST(StoreFailures, AnyOtherErrorMidCallRollsBackToo) {
    UploadSurvivesAFailure<std::bad_alloc>();
}

}  // namespace
}  // namespace dg::testing
