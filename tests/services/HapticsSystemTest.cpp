/*
 * Checks which Android calls haptics events lead to, by swapping the platform bridge for one that
 * records calls. A test raises an event on the level's hub, the system under test reacts through
 * AndroidVibration, and the resulting entries are read back from the bridge's call list. The
 * installed bridge and the handles cached in AndroidVibration are process-wide state, so the
 * fixture installs and resets them around each test. The recording bridge has to be in place
 * before the first event, because the vibrator is looked up lazily.
 */
#include "services/HapticsSystem.h"

#include "platform/android/AndroidBridge.h"
#include "services/AndroidVibration.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace Tamsel;
using Call = platform::RecordingAndroidBridge::Call;

namespace {

class HapticsSystemTest : public support::LevelFixture {
protected:
    // Not owned: the installed bridge belongs to AndroidBridge, so this pointer must be renewed
    // whenever a test installs another one.
    platform::RecordingAndroidBridge* bridge = nullptr;

    void SetUp() override {
        auto recording = std::make_unique<platform::RecordingAndroidBridge>();
        bridge = recording.get();
        platform::AndroidBridge::Install(std::move(recording));
        AndroidVibration::ResetForTests();
        Build<HapticsSystem>();
    }
    // The level goes first, while the recording bridge is still installed. The cached handles are
    // cleared as well, since they came from that bridge.
    void TearDown() override {
        LevelFixture::TearDown();
        AndroidVibration::ResetForTests();
        platform::AndroidBridge::Install(nullptr); // back to the desktop bridge
    }

    // Goes through the event hub instead of calling the system, so the system's subscription is
    // tested too.
    void Raise(HapticsType type) { Events().onVribrate.Invoke(type); }

    // The "vibrate" calls that reached the vibrator.
    std::vector<Call> Vibrations() const {
        std::vector<Call> out;
        for (const Call& c : bridge->MethodCalls())
            if (c.name == "vibrate") out.push_back(c);
        return out;
    }
};

// When milliseconds is set, a one-argument call is expected and pattern is ignored.
struct Expected {
    HapticsType type;
    int sdkInt;
    std::optional<std::int64_t> milliseconds;
    std::vector<std::int64_t> pattern; // with repeat -1 when milliseconds is empty
};

} // namespace

TEST_F(HapticsSystemTest, VibratesByTypeAndApiLevel) {
    // API 27 and 28 sit on either side of the switch in strength: Light goes from 10 to 40 ms
    // there. The rows for 30 show that the higher values stay in force.
    const Expected table[] = {
        {HapticsType::Light, 27, 10, {}},
        {HapticsType::Light, 28, 40, {}},
        {HapticsType::Light, 30, 40, {}},
        {HapticsType::Medium, 27, 20, {}},
        {HapticsType::Medium, 28, 60, {}},
        {HapticsType::Medium, 30, 60, {}},
        {HapticsType::Success, 27, std::nullopt, {0, 20, 50, 20}},
        {HapticsType::Success, 28, std::nullopt, {0, 60, 50, 60}},
        {HapticsType::Success, 30, std::nullopt, {0, 60, 50, 60}},
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.type)) + " on API " + std::to_string(row.sdkInt));
        // Without this, the calls of earlier rows would be counted again and the size check below
        // would fail from the second row on.
        bridge->calls.clear();
        bridge->sdkInt = row.sdkInt; // read anew on every request
        Raise(row.type);
        auto calls = Vibrations();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, "callVoid");
        EXPECT_EQ(calls[0].target, AndroidVibration::vibrator.handle);
        if (row.milliseconds) {
            ASSERT_EQ(calls[0].args.size(), 1u);
            // get_if matches the exact type, so a duration recorded as a plain int gives null
            // here.
            auto* ms = std::get_if<std::int64_t>(&calls[0].args[0]);
            ASSERT_NE(ms, nullptr);
            EXPECT_EQ(*ms, *row.milliseconds);
        } else {
            ASSERT_EQ(calls[0].args.size(), 2u);
            auto* pattern = std::get_if<std::vector<std::int64_t>>(&calls[0].args[0]);
            auto* repeat = std::get_if<int>(&calls[0].args[1]);
            ASSERT_TRUE(pattern && repeat);
            EXPECT_EQ(*pattern, row.pattern);
            // In Android's pattern call, -1 means play the pattern once without repeating.
            EXPECT_EQ(*repeat, -1);
        }
    }
}

// A refused tap answers with the light vibration, as a Light request would.
TEST_F(HapticsSystemTest, ARefusedPurchaseVibratesLight) {
    bridge->sdkInt = 30;
    Events().onRefusedPurchase.Invoke();
    const auto calls = Vibrations();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(calls[0].args[0]), 40);
}

TEST_F(HapticsSystemTest, TheVibratorIsLookedUpOnceOnFirstUse) {
    Raise(HapticsType::Light);
    Raise(HapticsType::Success);
    ASSERT_GE(bridge->calls.size(), 3u);
    EXPECT_EQ(bridge->calls[0].name, "android.os.Build$VERSION.SDK_INT");
    EXPECT_EQ(bridge->calls[1].kind, "getStaticObject");
    EXPECT_EQ(bridge->calls[1].name, "com.mergewood.player.GamePlayer.currentActivity");
    const Call& service = bridge->calls[2];
    EXPECT_EQ(service.kind, "callObject");
    EXPECT_EQ(service.name, "getSystemService");
    EXPECT_EQ(service.target, AndroidVibration::currentActivity.handle);
    ASSERT_EQ(service.args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(service.args[0]), "vibrator");

    // One activity read plus one service request makes 2 for both events. A lookup per event would
    // make 4.
    int lookups = 0;
    for (const Call& c : bridge->calls)
        lookups += c.kind == "getStaticObject" || c.name == "getSystemService";
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(Vibrations().size(), 2u);

    AndroidVibration::Cancel();
    EXPECT_EQ(bridge->calls.back().name, "cancel");
    EXPECT_TRUE(bridge->calls.back().args.empty());
}

TEST_F(HapticsSystemTest, TinyTouchesNothingAndUnknownStrengthsOnlyReadTheApiLevel) {
    Raise(HapticsType::Tiny);
    EXPECT_TRUE(bridge->calls.empty());
    // A value outside the handled types: the API level is read before the type is matched, so
    // exactly one call is logged. Tiny returns before even that.
    Raise(static_cast<HapticsType>(1600));
    ASSERT_EQ(bridge->calls.size(), 1u);
    EXPECT_EQ(bridge->calls[0].name, "android.os.Build$VERSION.SDK_INT");
    EXPECT_FALSE(AndroidVibration::vibrator); // not even looked up
}

TEST_F(HapticsSystemTest, WithoutAVibratorServiceNothingIsCalled) {
    class NoActivity : public platform::RecordingAndroidBridge {
    public:
        platform::AndroidObject GetStaticObjectField(const std::string& c, const std::string& f) override {
            // The base call still logs the field read; just the returned object is empty.
            RecordingAndroidBridge::GetStaticObjectField(c, f);
            return {};
        }
    };
    auto none = std::make_unique<NoActivity>();
    bridge = none.get();
    platform::AndroidBridge::Install(std::move(none));
    Raise(HapticsType::Success);
    // With no activity object, neither getSystemService nor vibrate may be attempted.
    EXPECT_TRUE(bridge->MethodCalls().empty());
}
