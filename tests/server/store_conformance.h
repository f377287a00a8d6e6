#pragma once
// The store's behaviour, the same on every back end. A back end joins with
// one line in its own file:
//   INSTANTIATE_TEST_SUITE_P(Name, StoreConformance, ::testing::Values(&MakeBackend));
// where MakeBackend(dir) returns a factory for connections to a fresh, empty
// database (dir is the test's own temporary directory).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/server/sql_connection.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace dg::testing {

using StoreBackend = SqlConnectionFactory (*)(const std::string& dir);

class StoreConformance : public ::testing::TestWithParam<StoreBackend> {
  protected:
    void SetUp() override {
        connect = GetParam()(dir.path().string());
        store = std::make_unique<Store>(StoreOptions{connect, 1, 2});
    }
    int32_t Player(int n) { return store->playerForDevice(Hash(n)).id; }
    static std::string Hash(int n) { return std::string(28, 'h') + std::to_string(1000 + n); }
    // A course whose stream is `stream`; its hash follows the stream.
    PutCourseResult Upload(int32_t owner, const std::string& stream, int32_t id = -1,
                           const std::string& moderator = "", bool verified = true) {
        PutCourse put;
        put.id = id;
        put.actorId = owner;
        put.moderator = moderator;
        put.name = Name(stream);
        put.stream = stream;
        put.sha256 = stream.size() >= 32 ? stream.substr(0, 32)
                                         : std::string(32 - stream.size(), '0') + stream;
        put.verified = verified;
        return store->putCourse(put);
    }
    // Names are text (PostgreSQL stores no NUL and no broken UTF-8): a
    // stream's bytes go into its course's name as hex.
    static std::string Name(const std::string& stream) {
        std::string out = "course ";
        for (unsigned char b : stream)
            out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
        return out;
    }
    std::vector<int32_t> Ids(const ListQuery& q) {
        std::vector<int32_t> out;
        for (const CourseSummary& c : store->list(q)) out.push_back(c.id);
        return out;
    }
    CourseCounts Counts(int32_t courseId) { return store->course(courseId, 0)->summary.counts; }

    TempDir dir;
    SqlConnectionFactory connect;
    std::unique_ptr<Store> store;
};

}  // namespace dg::testing
