// The time the record is stamped with when the game is left: the time away counts from there.
#include "platform/storage/PersistentStore.h"
#include "shell/SaveData.h"
#include "shell/Singleton.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

class LeavingStamp : public ::testing::Test {
protected:
    support::TempFolder folder{"leaving"};
    platform::PersistentStore store{folder.Path()};
    std::int64_t now = 1'700'000'000;

    void SetUp() override {
        Singleton::store = &store;
        Singleton::commitEachFrame = true; // as the frame loop runs it
        Singleton::clock = [this] { return now; };
        Singleton::instance = std::make_unique<Singleton>();
        Singleton::instance->LoadSave();
    }
    void TearDown() override {
        Singleton::instance.reset();
        Singleton::clock = nullptr;
        Singleton::commitEachFrame = false;
        Singleton::store = nullptr;
    }
    SaveData Stored() {
        store.WaitForWrites();
        return SaveData::FromJson(store.Get(Singleton::SaveDataPath).value_or("")).value_or(SaveData());
    }
};

TEST_F(LeavingStamp, LeavingAGameInPlayStampsTheTimeOfLeaving) {
    Singleton::instance->playing = true;
    Singleton::instance->Save();
    Singleton::CommitFrame();
    EXPECT_EQ(Stored().lastSaveTime, now);

    // An hour of play without a change to the record, then the game is left.
    now += 3600;
    Singleton::WaitForSaves();
    EXPECT_EQ(Stored().lastSaveTime, now);
}

TEST_F(LeavingStamp, AStartThatNeverRanWritesNothingWhenLeft) {
    Singleton::WaitForSaves();
    EXPECT_FALSE(store.Has(Singleton::SaveDataPath));
}

} // namespace
