#include <cmath>
#include <limits>
#include <vector>

#include "driving_support.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace dg::testing {
namespace {

// One physics tick per frame, so that every tick is seen.
constexpr float kTick = 0.02f;
// The scaled step of one tick: speeds are per scaled second.
constexpr float kStep = kTick * 0.9f;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// The ground car's handling, as the rules give it.
constexpr float kAcceleration = 7, kMaxSpeed = 35;
// Four wheels on an accelerator above cruise speed: the surface's force on
// each wheel, less the car's own slowing toward cruise.
constexpr float AcceleratorRate(float forcePerWheel) {
    return 4 * forcePerWheel - kAcceleration;
}
// Top speed: cut to the maximum, then slowed by one tick toward cruise.
constexpr float kTopSpeed = kMaxSpeed - kAcceleration * kStep;
// Slow ground takes k x speed x step off each tick after the car's own
// acceleration: it settles where the two cancel, s = (s + 7 step)(1 - k step).
constexpr float SettleSpeed(float k) {
    return kAcceleration * (1 - k * kStep) / k;
}

// What a player sees of the car, and of a crate in its way, after one tick.
struct Sample {
    float time;
    Vec2 at;
    float speed;
    float forward;  // the speed along the heading: negative when backing up
    float heading;
    float scale;
    bool afloat;
    float control;
    int marks;
    Vec2 crateAt, crateVelocity;
};

struct Trace {
    std::vector<Sample> samples;
    int deaths = 0, markNodes = 0;
};

// All four wheels of a car heading up lie on rows y0..y1.
bool AllOn(const Sample& s, int y0, int y1) {
    return s.at.y - 1 > static_cast<float>(y0) + 0.05f &&
           s.at.y + 1 < static_cast<float>(y1 + 1) - 0.05f;
}

class SurfaceRowTest;

struct SurfaceRow {
    const char* name;
    void (*build)(SurfaceRowTest&);
    int y0, y1;     // the rows of the surface strip
    float steer;    // steering given once all wheels are on the strip, or none
    float seconds;  // driven at most this long,
    int stopAt;     // or until the car passes this row
    void (*check)(const SurfaceRow&, const Trace&);
};

void PrintTo(const SurfaceRow& row, std::ostream* os) {
    *os << row.name;
}

class SurfaceRowTest : public DrivingFixture, public ::testing::WithParamInterface<SurfaceRow> {
  public:
    // A strip of a surface across the whole model.
    void Strip(int id) { Fill(ground(), 0, GetParam().y0, 79, GetParam().y1, id); }
    void Field() { Fill(ground(), 0, 0, 79, 359, Entities::NORMAL_GROUND); }
    // A loose crate on no physics layer of the course: nothing but the car meets it.
    void Crate(Vec2 at) {
        Node* n = scene->CreateNode("Crate");
        n->localPosition = {at.x, at.y, -1};
        crate = n->AddBehaviour<RigidBody>();
        n->AddBehaviour<BoxCollider>()->size = {1, 1, 1};
    }
    RigidBody* crate = nullptr;
    Vec2 start{40, 10};
};

TEST_P(SurfaceRowTest, DoesWhatThePlayerSees) {
    const SurfaceRow& row = GetParam();
    row.build(*this);
    Play(start);
    NoPointer();
    Trace trace;
    bool steered = false;
    const double end = GameClock::TimePrecise() + row.seconds;
    while (GameClock::TimePrecise() < end && carAt().y < static_cast<float>(row.stopAt)) {
        Frame(kTick);
        Sample s{GameClock::Time(),
                 carAt(),
                 car->speed().Length(),
                 Dot(car->speed(), car->node().Right()),
                 car->node().WorldRotation(),
                 car->node().localScale.x,
                 car->Floating(),
                 car->control(),
                 car->particleCount(),
                 crate ? crate->node().WorldPosition().xy() : Vec2{},
                 crate ? crate->velocity() : Vec2{}};
        trace.samples.push_back(s);
        if (!steered && !std::isnan(row.steer) && AllOn(s, row.y0, row.y1)) {
            Steer(row.steer);
            steered = true;
        }
        if (car->dead()) break;
    }
    trace.deaths = deaths;
    trace.markNodes = static_cast<int>(SkidMarks().size());
    row.check(row, trace);
}

// The samples with all four wheels on the strip.
std::vector<Sample> OnStrip(const SurfaceRow& row, const Trace& t) {
    std::vector<Sample> on;
    for (const Sample& s : t.samples)
        if (AllOn(s, row.y0, row.y1)) on.push_back(s);
    return on;
}

// Change of forward speed per scaled second, on the strip, while it lies in [low, high].
float RateOnStrip(const SurfaceRow& row, const Trace& t, float low, float high) {
    std::vector<Sample> in;
    for (const Sample& s : OnStrip(row, t))
        if (s.forward >= low && s.forward <= high) in.push_back(s);
    if (in.size() < 3) {
        ADD_FAILURE() << row.name << ": too few ticks between speeds " << low << " and " << high;
        return kNone;
    }
    return (in.back().forward - in.front().forward) / ((in.back().time - in.front().time) * 0.9f);
}

void Accelerates(const SurfaceRow& row, const Trace& t, float rate) {
    EXPECT_NEAR(RateOnStrip(row, t, 21, 33), rate, 0.5f) << row.name;
    auto on = OnStrip(row, t);
    ASSERT_FALSE(on.empty());
    EXPECT_NEAR(on.back().speed, kTopSpeed, 0.01f) << row.name << ": capped";
    EXPECT_EQ(t.deaths, 0);
}

void Settles(const SurfaceRow& row, const Trace& t, float speed) {
    auto on = OnStrip(row, t);
    ASSERT_FALSE(on.empty());
    EXPECT_LT(on.front().speed, 20.5f);
    EXPECT_NEAR(on.back().speed, speed, 0.02f) << row.name;
    EXPECT_EQ(t.deaths, 0);
}

// Straight up the strip, whatever the pointer says.
void HoldsItsLine(const SurfaceRow& row, const std::vector<Sample>& on) {
    for (const Sample& s : on) {
        EXPECT_NEAR(s.heading, 90, 1e-3f) << row.name << " at " << s.at.y;
        EXPECT_NEAR(s.at.x, 40, 1e-3f) << row.name << " at " << s.at.y;
    }
}

// After the strip the steering takes hold again.
void TurnsAfter(const SurfaceRow& row, const Trace& t) {
    float most = 0;
    for (const Sample& s : t.samples)
        if (s.at.y - 1 > static_cast<float>(row.y1 + 1)) most = std::max(most, s.heading);
    EXPECT_GT(most, 95) << row.name;
    EXPECT_EQ(t.deaths, 0);
}

void Shoved(const SurfaceRow& row, const Trace& t, float side) {
    const Sample* hit = nullptr;
    for (const Sample& s : t.samples)
        if (!hit && s.crateVelocity.Length() > 0) hit = &s;
    ASSERT_TRUE(hit) << row.name << ": the car never met the crate";
    // Along the line from the car to the crate at the touch, by 1.2 x the
    // car's speed along that line.
    Vec2 e = (hit->crateAt - hit->at).Normalized();
    Vec2 v = hit->crateVelocity;
    EXPECT_GT(Dot(v.Normalized(), e), std::cos(1 * kDeg2Rad)) << row.name;
    EXPECT_NEAR(v.Length(), 1.2f * hit->speed * e.y, 0.05f) << row.name;
    if (side == 0) {
        EXPECT_NEAR(v.x, 0, 1e-3f) << row.name;
    } else {
        EXPECT_GT(v.x * side, 1) << row.name;
    }
    EXPECT_GT(Distance(t.samples.back().crateAt, t.samples.back().at),
              Distance(hit->crateAt, hit->at) + 1)
        << row.name << ": pushed out of the car's way";
    // The car itself drives on unmoved.
    for (const Sample& s : t.samples) EXPECT_NEAR(s.at.x, 40, 1e-3f) << row.name;
    EXPECT_GT(t.samples.back().speed, hit->speed);
    EXPECT_EQ(t.deaths, 0);
}

const SurfaceRow kRows[] = {
    {"accelerator_I",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::ACCELERATOR_I);
     },
     40, 99, kNone, 8, 110,
     [](const SurfaceRow& r, const Trace& t) { Accelerates(r, t, AcceleratorRate(7)); }},
    {"accelerator_II",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::ACCELERATOR_II);
     },
     40, 99, kNone, 8, 110,
     [](const SurfaceRow& r, const Trace& t) { Accelerates(r, t, AcceleratorRate(14)); }},
    {"accelerator_I_facing_down",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::ACCELERATOR_I + 4);
     },
     40, 99, kNone, 5, 110,
     [](const SurfaceRow& r, const Trace& t) {
         // Below cruise the car's own push of 7 works against the strip's 28.
         EXPECT_NEAR(RateOnStrip(r, t, 3, 17), -(4 * 7 - kAcceleration), 0.5f);
         float furthest = 0;
         for (const Sample& s : t.samples) furthest = std::max(furthest, s.at.y);
         EXPECT_LT(furthest, 55) << "held back at the strip's edge";
         EXPECT_EQ(t.deaths, 0);
     }},
    {"slow_I",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::SLOW_I);
     },
     40, 159, kNone, 30, 170,
     [](const SurfaceRow& r, const Trace& t) { Settles(r, t, SettleSpeed(1)); }},
    {"slow_II",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::SLOW_II);
     },
     40, 89, kNone, 30, 100,
     [](const SurfaceRow& r, const Trace& t) { Settles(r, t, SettleSpeed(2)); }},
    {"oil_keeps_speed_and_heading",
     [](SurfaceRowTest& f) {
         f.Field();
         f.Strip(Entities::OIL);
     },
     25, 69, 1, 6, 80,
     [](const SurfaceRow& r, const Trace& t) {
         auto on = OnStrip(r, t);
         ASSERT_GT(on.size(), 20u);
         EXPECT_LT(on.front().speed, 18) << "entered below cruise speed";
         for (const Sample& s : on) EXPECT_NEAR(s.speed, on.front().speed, 1e-4f) << s.at.y;
         HoldsItsLine(r, on);
         TurnsAfter(r, t);
     }},
    {"electricity_locks_the_steering",
     [](SurfaceRowTest& f) {
         f.Field();
         f.Strip(Entities::ELECTRICITY);
     },
     40, 79, 1, 6, 90,
     [](const SurfaceRow& r, const Trace& t) {
         auto on = OnStrip(r, t);
         ASSERT_GT(on.size(), 20u);
         for (const Sample& s : on) EXPECT_EQ(s.control, 0) << s.at.y;
         HoldsItsLine(r, on);
         EXPECT_NEAR(t.samples.back().control, 1, 1e-5f) << "steering again past the strip";
         TurnsAfter(r, t);
     }},
    {"bounce_jumps_a_gap",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::BOUNCE);
         DrivingFixture::Fill(f.ground(), 0, 29, 79, 33, 0);  // a hole the car could not drive over
     },
     25, 25, kNone, 4, 60,
     [](const SurfaceRow&, const Trace& t) {
         std::vector<Sample> afloat;
         for (const Sample& s : t.samples)
             if (s.afloat) afloat.push_back(s);
         // 1.111 s at 50 ticks a second, counting the tick of the bounce.
         EXPECT_GE(afloat.size(), 55u);
         EXPECT_LE(afloat.size(), 57u);
         ASSERT_FALSE(afloat.empty());
         float peak = 0;
         for (const Sample& s : afloat) {
             peak = std::max(peak, s.scale);
             // Coasting: no push toward cruise speed while off the ground.
             EXPECT_NEAR(s.speed, afloat.front().speed, 1e-4f) << s.at.y;
         }
         EXPECT_LT(afloat.front().speed, 18) << "bounced below cruise speed";
         EXPECT_NEAR(peak, 2, 0.04f);
         EXPECT_NEAR(afloat.front().scale, 1, 0.04f);
         EXPECT_NEAR(afloat.back().scale, 1, 0.04f);
         EXPECT_EQ(t.samples.back().scale, 1) << "drawn at its size again once landed";
         EXPECT_GT(afloat.back().at.y - 1, 34) << "landed beyond the hole";
         EXPECT_EQ(t.deaths, 0);
     }},
    {"a_wall_kills_a_car_afloat",
     [](SurfaceRowTest& f) {
         f.Road(300);
         f.Strip(Entities::BOUNCE);
         DrivingFixture::Fill(f.above(), 30, 31, 49, 32, Entities::WALL);
     },
     25, 25, kNone, 4, 60,
     [](const SurfaceRow&, const Trace& t) {
         EXPECT_EQ(t.deaths, 1);
         ASSERT_GE(t.samples.size(), 2u);
         const Sample& last = t.samples[t.samples.size() - 2];  // the tick before it died
         EXPECT_TRUE(last.afloat);
         EXPECT_LT(t.samples.back().at.y, 32);
     }},
    {"shove_straight_ahead",
     [](SurfaceRowTest& f) {
         f.Road();
         f.Crate({40, 30});
     },
     0, 0, kNone, 3, 50, [](const SurfaceRow& r, const Trace& t) { Shoved(r, t, 0); }},
    {"shove_to_the_right",
     [](SurfaceRowTest& f) {
         f.Road();
         f.Crate({41.2f, 30});
     },
     0, 0, kNone, 3, 50, [](const SurfaceRow& r, const Trace& t) { Shoved(r, t, 1); }},
    {"shove_to_the_left",
     [](SurfaceRowTest& f) {
         f.Road();
         f.Crate({38.8f, 30});
     },
     0, 0, kNone, 3, 50, [](const SurfaceRow& r, const Trace& t) { Shoved(r, t, -1); }},
    {"skid_marks_stop_at_10001",
     [](SurfaceRowTest& f) {
         DrivingFixture::Fill(f.ground(), 0, 0, 79, 359, Entities::ICE_GROUND);
         f.start = {40, 100};
     },
     0, 1000, 0.5f, 155, 1000,  // circling, drifting, for two and a half minutes
     [](const SurfaceRow&, const Trace& t) {
         ASSERT_FALSE(t.samples.empty());
         EXPECT_TRUE(t.samples.back().at.x > 0 && t.samples.back().at.y > 0) << "on the ice";
         // The wheel that makes the ten thousand and first mark is the last.
         int reached = -1;
         for (size_t i = 0; i < t.samples.size(); ++i)
             if (t.samples[i].marks == 10001 && reached < 0) reached = static_cast<int>(i);
         ASSERT_GT(reached, 0) << "marks made " << t.samples.back().marks;
         EXPECT_EQ(t.samples.back().marks, 10001);
         EXPECT_GT(t.samples.size() - static_cast<size_t>(reached), 100u) << "and no more";
         EXPECT_EQ(t.markNodes, 10001);
         EXPECT_EQ(t.deaths, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, SurfaceRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg::testing
