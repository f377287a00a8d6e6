/*
 * Checks the entity catalog, which maps ids to typed entries, and the direction helpers that go
 * with it. The catalog tests build a fresh table and look entries up by id, pinning ids,
 * categories, layers and colors. The direction tests need no table: they compare vectors with
 * rotations and check the fallback for unknown directions. Stored courses refer to entities by id,
 * so a failure here can mean that existing courses would change their meaning.
 */
#include "course/entities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "course/direction.h"
#include "platform/log.h"

namespace dg {
namespace {

class EntitiesTest : public ::testing::Test {
  protected:
    void SetUp() override { table.Build(); }
    // The cast also checks the kind of the entry: asking for a terrain id as a prefab fails just
    // like asking for an empty slot.
    template <class T>
    const T& Entry(int id) {
        const auto* entry = dynamic_cast<const T*>(table.Get(id));
        EXPECT_NE(entry, nullptr) << "id " << id;
        return *entry;
    }
    Entities table;
};

TEST_F(EntitiesTest, ExistsOnlyForFilledSlotsInsideTheCatalog) {
    struct Case {
        int id;
        bool exists;
    };
    // Probes both sides of the range and the borders of the gaps: 149 is an empty slot inside the
    // catalog, 150 the first id past it.
    for (Case c : {Case{-1, false},
                   {0, false},
                   {45, false},
                   {52, false},
                   {88, false},
                   {139, false},
                   {149, false},
                   {150, false},
                   {1000, false},
                   {1, true},
                   {105, true},
                   {127, true},
                   {138, true},
                   {104, true}}) {
        EXPECT_EQ(table.Exists(c.id), c.exists) << c.id;
        EXPECT_EQ(table.Get(c.id) != nullptr, c.exists) << c.id;
    }
    // 150 slots less empty runs of 1, 8, 1 and 11 leave 129 entries. The lengths fit the ids 0, 45
    // to 52, 88 and 139 to 149.
    EXPECT_EQ(table.GetAll().size(), 150u - 1 - 8 - 1 - 11);
}

TEST_F(EntitiesTest, EveryEntryKnowsItsOwnIdInOrder) {
    int last = -1;
    for (const EntityInfo* entry : table.GetAll()) {
        // Strictly rising ids also rule out an entry listed twice.
        EXPECT_GT(entry->id, last);
        EXPECT_EQ(table.Get(entry->id), entry);
        last = entry->id;
    }
}

TEST_F(EntitiesTest, ImmunityReplacesTheLastThwompDirection) {
    const auto& immunity = Entry<PrefabEntityInfo>(105);
    EXPECT_EQ(immunity.name, "immunity");
    EXPECT_EQ(immunity.categoryId, 105);
    EXPECT_FALSE(immunity.enableDirection);
    EXPECT_EQ(immunity.width, 4);
    // The thwomp family starts at 98, so direction 6 is 98 + 6 = 104. Direction 7 would be 105,
    // the slot that immunity holds as its own category without a direction.
    const auto& thwomp = Entry<PrefabEntityInfo>(104);
    EXPECT_EQ(thwomp.name, "thwomp");
    EXPECT_EQ(thwomp.direction, 6);
    EXPECT_EQ(thwomp.categoryId, 98);
}

TEST_F(EntitiesTest, DirectedFamiliesShareTheirFirstIdAsCategory) {
    for (int id : {63, 64, 70}) {
        EXPECT_EQ(Entry<PrefabEntityInfo>(id).categoryId, 63);
        // The id is the category plus the direction: 63 is direction 0, 64 is 1 and 70 is 7.
        EXPECT_EQ(Entry<PrefabEntityInfo>(id).direction, id - 63);
        EXPECT_EQ(Entry<PrefabEntityInfo>(id).layer, EntityLayer::ABOVE);
    }
    EXPECT_EQ(Entry<PrefabEntityInfo>(87).categoryId, 87);
    EXPECT_EQ(Entry<PrefabEntityInfo>(55).width, 8);
    EXPECT_EQ(Entry<PrefabEntityInfo>(55).height, 2);
    EXPECT_EQ(Entry<PrefabEntityInfo>(79).max, Entities::COMPLEX_PREFAB_MAX);
}

TEST_F(EntitiesTest, DirectedTerrainIsDarkenedByDirection) {
    const auto& last = Entry<TerrainEntityInfo>(13);
    EXPECT_EQ(last.name, "speed I");
    EXPECT_EQ(last.direction, 7);
    EXPECT_TRUE(last.enableDirection);
    // The family starts at 6, so 13 is direction 7. Its red, green and blue are scaled by 0.72
    // while alpha stays, and direction 0 keeps the base color unchanged.
    Color base = table.accelerationIColor;
    EXPECT_FLOAT_EQ(last.color.r, base.r * 0.72f);
    EXPECT_FLOAT_EQ(last.color.g, base.g * 0.72f);
    EXPECT_FLOAT_EQ(last.color.b, base.b * 0.72f);
    EXPECT_FLOAT_EQ(last.color.a, base.a);
    EXPECT_EQ(Entry<TerrainEntityInfo>(6).color, base);
    EXPECT_EQ(last.tag, "accelerator_I");
}

TEST_F(EntitiesTest, TerrainDetails) {
    EXPECT_EQ(Entry<TerrainEntityInfo>(36).layer, EntityLayer::ABOVE);
    EXPECT_FLOAT_EQ(Entry<TerrainEntityInfo>(36).borderColor.r, table.wallColor.r * 0.3f);
    EXPECT_TRUE(Entry<TerrainEntityInfo>(22).triangleCorner);
    EXPECT_FALSE(Entry<TerrainEntityInfo>(3).triangleCorner);
    EXPECT_TRUE(Entry<TerrainEntityInfo>(3).border);
    EXPECT_FALSE(Entry<TerrainEntityInfo>(127).editable);
    EXPECT_EQ(Entry<TerrainEntityInfo>(33).tag, "lock_speed");
    EXPECT_EQ(Entry<TerrainEntityInfo>(34).tag, "lock_control");
    EXPECT_EQ(Entry<PrefabEntityInfo>(138).layer, EntityLayer::GROUND);
    EXPECT_EQ(Entry<PrefabEntityInfo>(1).layer, EntityLayer::GROUND);
    EXPECT_EQ(Entry<RailEntityInfo>(123).layer, EntityLayer::RAIL);
    EXPECT_EQ(Entry<RailClampEntityInfo>(126).layer, EntityLayer::RAIL_CLAMP);
    EXPECT_EQ(Entry<PrefabEntityInfo>(41).iconColor, table.keyColor1);
}

TEST(DirectionTest, VectorsAndRotations) {
    Vec3 up{0, 1, 0};
    for (int d = 0; d < Direction::COUNT; ++d) {
        Vec2 expected = Direction::GetDirection(d);
        // Turning the up vector by the mirror quaternion must give the same vector as
        // GetDirection, for all directions.
        Vec3 turned = Direction::GetMirrorQuaternion(d).Rotate(up);
        EXPECT_NEAR(turned.x, expected.x, 1e-6f) << d;
        EXPECT_NEAR(turned.y, expected.y, 1e-6f) << d;
    }
    Vec3 mirrored = Direction::GetMirrorQuaternion(6).Rotate(up);
    EXPECT_NEAR(mirrored.x, 1, 1e-6f);
    EXPECT_NEAR(mirrored.y, 0, 1e-6f);
    // The plain quaternion turns the other way: for direction 6 up becomes left, where the mirror
    // one gives right. Swapping the two would flip sideways objects.
    Vec3 turned = Direction::GetQuaternion(6).Rotate(up);
    EXPECT_NEAR(turned.x, -1, 1e-6f);
    EXPECT_NEAR(turned.y, 0, 1e-6f);
}

TEST(DirectionTest, UnknownDirectionLogsNotImplemented) {
    // The capture must exist before the calls so that it sees their errors, one for each bad
    // direction, 9 and -1.
    LogCapture log;
    EXPECT_EQ(Direction::GetDirection(9), (Vec2{0, 1}));
    EXPECT_EQ(Direction::GetQuaternion(-1), Quaternion{});
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not implemented"));
}

TEST(DirectionTest, CornerAndVertical) {
    PrefabEntityInfo entry;
    for (int d = 0; d < 8; ++d) {
        entry.direction = d;
        // Odd directions are the diagonals. Of the even ones 0 and 4 are vertical, while 2 and 6
        // are neither corner nor vertical.
        EXPECT_EQ(entry.IsCornerDirection(), d % 2 == 1);
        EXPECT_EQ(entry.IsVerticalDirection(), d == 0 || d == 4);
    }
}

}  // namespace
}  // namespace dg
