/*
 * Pins down the numeric behaviour of the platform math: Euler angles and quaternions,
 * interpolation, saturating float-to-integer conversion, random numbers and animation curves. Many
 * expected values are worked out by hand, and awkward inputs such as NaN, infinity, zero vectors
 * and reversed bounds have fixed results too. Rotations are compared regardless of sign by
 * ExpectSameRotation, vectors component by component by ExpectVec. Random keeps one shared state,
 * so each random test sets a seed or state before it draws.
 */
#include "platform/math/Math.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Random.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An absolute tolerance that suits results of a few units; comparisons in degrees pass a wider
// one.
constexpr float kEps = 1e-5f;
// The frame the rotation tests are written in: a rotation of zero looks along +z.
const glm::vec3 kRight(1, 0, 0), kUp(0, 1, 0), kForward(0, 0, 1);

void ExpectVec(glm::vec3 expected, glm::vec3 actual, float eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// The same rotation: q and -q are one rotation.
void ExpectSameRotation(glm::quat expected, glm::quat actual, float eps = 1e-5f) {
    // For unit quaternions |dot| is the cosine of half the angle between them, so 1 means equal.
    // The cosine is flat there: 1e-5 still admits a turn of about 0.5 degrees, which is why the
    // round trip test also compares the angles themselves.
    EXPECT_NEAR(1.0f, std::abs(glm::dot(expected, actual)), eps)
        << "expected (" << expected.w << ", " << expected.x << ", " << expected.y << ", " << expected.z
        << ") got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The turn between two rotations in degrees.
float AngleBetween(glm::quat a, glm::quat b) {
    // Rounding can lift the dot product just above 1, where acos returns NaN. The abs picks the
    // shorter of the two arcs.
    float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}

} // namespace

// ---- Euler convention ------------------------------------------------------------------------

TEST(MathEuler, YawNinetyTurnsForwardIntoRight) {
    ExpectVec(kRight, Euler(0, 90, 0) * kForward);
}

TEST(MathEuler, PitchNinetyTurnsForwardIntoDown) {
    ExpectVec(-kUp, Euler(90, 0, 0) * kForward);
}

TEST(MathEuler, RollNinetyTurnsRightIntoUp) {
    ExpectVec(kUp, Euler(0, 0, 90) * kRight);
}

// With the three tests above, this fixes the sign of the turn about each axis, so a flipped sign
// in Euler cannot pass.
TEST(MathEuler, AxesFollowTheConvention) {
    // Clockwise looking along each positive axis.
    ExpectVec(-kForward, Euler(0, 90, 0) * kRight);
    ExpectVec(kForward, Euler(90, 0, 0) * kUp);
    ExpectVec(-kRight, Euler(0, 0, 90) * kUp);
    ExpectVec(kForward, Euler(0, 0, 0) * kForward);
}

TEST(MathEuler, AppliesZThenXThenY) {
    glm::quat q = Euler(90, 90, 90);
    // z first: right -> up; then x: up -> forward; then y: forward -> right.
    ExpectVec(kRight, q * kRight);
    // forward: z leaves it; x: forward -> down; y leaves down.
    ExpectVec(-kUp, q * kForward);
    // up: z: up -> left; x leaves left; y: left -> forward.
    ExpectVec(kForward, q * kUp);
    // The rightmost factor of a quaternion product acts first, so y * x * z means z, then x, then
    // y.
    ExpectSameRotation(Euler(0, 90, 0) * Euler(90, 0, 0) * Euler(0, 0, 90), q);
}

TEST(MathEuler, OrderMattersForTwoAxes) {
    // x then y differs from y then x; ours is x (applied) first.
    glm::quat q = Euler(90, 90, 0);
    ExpectVec(-kUp, q * kForward); // x turns forward down, y keeps down
    ExpectVec(kRight, Euler(0, 90, 0) * kForward);
    ExpectVec(-kForward, q * kRight); // x keeps right, y turns it to back
}

TEST(MathEuler, FloatOverloadMatchesVector) {
    ExpectSameRotation(Euler(glm::vec3(10, 20, 30)), Euler(10, 20, 30), 1e-7f);
}

// The axis is normalised, so (0,5,0) turns like (0,1,0). Negating both angle and axis changes
// nothing: -30 about +x is 30 about -x. A zero axis has no direction and gives the identity.
TEST(MathEuler, AngleAxisMatchesEulerAndIgnoresAxisLength) {
    ExpectSameRotation(Euler(0, 90, 0), AngleAxis(90, kUp));
    ExpectSameRotation(Euler(0, 90, 0), AngleAxis(90, glm::vec3(0, 5, 0)));
    ExpectSameRotation(Euler(-30, 0, 0), AngleAxis(30, -kRight));
    ExpectSameRotation(glm::quat(1, 0, 0, 0), AngleAxis(45, glm::vec3(0)));
}

// Angles come back in [0, 360), so a yaw of -90 reads as 270.
TEST(MathEuler, EulerAnglesOfTheAxisCases) {
    ExpectVec(glm::vec3(0, 90, 0), EulerAngles(Euler(0, 90, 0)), 1e-3f);
    ExpectVec(glm::vec3(0, 0, 90), EulerAngles(Euler(0, 0, 90)), 1e-3f);
    ExpectVec(glm::vec3(45, 0, 0), EulerAngles(Euler(45, 0, 0)), 1e-3f);
    ExpectVec(glm::vec3(0, 270, 0), EulerAngles(Euler(0, -90, 0)), 1e-3f);
    ExpectVec(glm::vec3(0), EulerAngles(glm::quat(1, 0, 0, 0)), 1e-6f);
}

// The x values keep within 90 degrees of level, because an x past 90 has a second description that
// is returned instead: (120, 30, 40) is the same rotation as (60, 210, 220).
TEST(MathEuler, EulerAnglesRoundTrip) {
    // Angles in the range EulerAngles gives back come back as they were.
    const float xs[] = {0, 10, 45, 80, 89, 280, 300, 359};
    const float ys[] = {0, 30, 90, 135, 180, 250, 359.5f};
    const float zs[] = {0, 15, 90, 179, 200, 340};
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) {
                glm::vec3 e = EulerAngles(Euler(x, y, z));
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    // The bound is strict because a tiny negative angle such as -1e-6 plus 360
                    // rounds to exactly 360 in float.
                    EXPECT_LT(e[i], 360.0f);
                }
                // Distance on a circle: 0 and 359.99 are 0.01 apart. Without the wrap, a zero
                // angle that rounds to just below 0 and comes back near 360 would fail.
                auto near = [](float want, float got) {
                    float d = std::fmod(std::abs(want - got), 360.0f);
                    return std::min(d, 360.0f - d);
                };
                EXPECT_LT(near(x, e.x), 0.02f) << e.x;
                EXPECT_LT(near(y, e.y), 0.02f) << e.y;
                EXPECT_LT(near(z, e.z), 0.02f) << e.z;
                ExpectSameRotation(Euler(x, y, z), Euler(e));
            }
}

TEST(MathEuler, EulerAnglesRebuildAnyRotation) {
    // Outside that range (x past 90, negative angles, gimbal lock) the rotation still survives.
    const glm::vec3 cases[] = {{120, 30, 40}, {-45, -10, 370}, {90, 30, 0}, {90, 30, 60},
                               {-90, 10, 20}, {270, 0, 45},    {180, 0, 0}, {89.999f, 12, 34}};
    // Only the rotation is compared, since the triples may differ. At x = 90 the y and z turns
    // share one line and only y - z counts, so (90, 30, 60) is the same rotation as (90, 330, 0).
    for (glm::vec3 c : cases) {
        glm::vec3 e = EulerAngles(Euler(c));
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        ExpectSameRotation(Euler(c), Euler(e), 1e-5f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
    // At the lock z is 0 and y carries the turn.
    ExpectVec(glm::vec3(90, 30, 0), EulerAngles(Euler(90, 30, 0)), 1e-2f);
}

TEST(MathEuler, LookRotationHasTheSameHandedness) {
    ExpectSameRotation(Euler(0, 90, 0), LookRotation(kRight, kUp));
    ExpectSameRotation(Euler(0, 0, 0), LookRotation(kForward));
    ExpectSameRotation(Euler(0, 180, 0), LookRotation(-kForward));
    // The length of the direction does not matter; only where it points does.
    ExpectSameRotation(Euler(0, 270, 0), LookRotation(glm::vec3(-3, 0, 0)));
    // Looking straight down needs another up vector, as kUp would be parallel to the view and
    // leave the roll open.
    ExpectSameRotation(Euler(90, 0, 0), LookRotation(-kUp, kForward));
    glm::vec3 dir = glm::normalize(glm::vec3(1, 2, 3));
    glm::quat q = LookRotation(dir, kUp);
    ExpectVec(dir, q * kForward);
    EXPECT_NEAR(0.0f, (q * kRight).y, kEps); // no roll: right stays horizontal
    // Rules out the upside-down answer, which also points forward along dir and keeps right
    // horizontal.
    EXPECT_GT((q * kUp).y, 0.0f);
}

TEST(MathEuler, LookRotationDegenerateCases) {
    // A zero direction gives the identity, so callers need not test for it first.
    ExpectSameRotation(glm::quat(1, 0, 0, 0), LookRotation(glm::vec3(0)));
    glm::quat up = LookRotation(kUp, kUp); // forward parallel to up: shortest turn from +z
    ExpectVec(kUp, up * kForward);
    // The shortest turn from +z to +y is 90 degrees backwards about x, a pitch of -90 or 270.
    ExpectSameRotation(Euler(270, 0, 0), up);
}

// ---- Quaternion interpolation ----------------------------------------------------------------

TEST(MathSlerp, EndpointsAndClamping) {
    glm::quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
    ExpectSameRotation(a, Slerp(a, b, 0));
    ExpectSameRotation(b, Slerp(a, b, 1));
    // Slerp holds t to 0..1, so values outside give an end exactly as 0 and 1 do.
    ExpectSameRotation(a, Slerp(a, b, -2));
    ExpectSameRotation(b, Slerp(a, b, 3));
    ExpectSameRotation(Euler(0, 45, 0), Slerp(a, b, 0.5f));
    ExpectSameRotation(Euler(0, 30, 0), Slerp(a, b, 1.0f / 3.0f));
    // The unclamped form carries on past b: 1.5 times 90 degrees is 135.
    ExpectSameRotation(Euler(0, 135, 0), SlerpUnclamped(a, b, 1.5f));
    // A NaN t acts as 0, in line with Clamp01, so a bad time does not spread NaN into the
    // rotation.
    ExpectSameRotation(a, Slerp(a, b, std::numeric_limits<float>::quiet_NaN()));
}

// From 10 to 350 degrees the short way is 20 degrees through 0. Since b and -b give opposite signs
// in the dot product with a, the sign has to be settled before blending.
TEST(MathSlerp, TakesTheShortestArc) {
    glm::quat a = Euler(0, 10, 0), b = Euler(0, 350, 0);
    ExpectSameRotation(Euler(0, 0, 0), Slerp(a, b, 0.5f));
    // -b is the same rotation as b; the result must not care.
    ExpectSameRotation(Euler(0, 0, 0), Slerp(a, -b, 0.5f));
    ExpectSameRotation(Euler(0, 0, 0), Nlerp(a, -b, 0.5f));
    // Half of the short arc is 10 degrees; the long way round would give 170.
    EXPECT_NEAR(10.0f, AngleBetween(a, Slerp(a, b, 0.5f)), 1e-2f);
}

TEST(MathNlerp, EndpointsClampingAndUnitLength) {
    glm::quat a = Euler(10, 20, 30), b = Euler(-40, 100, 5);
    ExpectSameRotation(a, Nlerp(a, b, 0));
    ExpectSameRotation(b, Nlerp(a, b, 1));
    ExpectSameRotation(a, Nlerp(a, b, -1));
    ExpectSameRotation(b, Nlerp(a, b, 7));
    ExpectSameRotation(b, Lerp(a, b, 1));
    for (float t : {0.1f, 0.3f, 0.5f, 0.9f}) {
        // A straight blend of two unit quaternions cuts the corner and is shorter than 1 between
        // the ends, so Nlerp must normalise it.
        EXPECT_NEAR(1.0f, glm::length(Nlerp(a, b, t)), 1e-6f);
        EXPECT_NEAR(1.0f, glm::length(Slerp(a, b, t)), 1e-6f);
    }
    // Same direction as slerp at the midpoint (symmetric), not at other points in general.
    ExpectSameRotation(Slerp(a, b, 0.5f), Nlerp(a, b, 0.5f));
}

// ---- Vector interpolation --------------------------------------------------------------------

TEST(MathSlerpVector, InterpolatesLengthLinearlyAndTurnsTheDirection) {
    glm::vec3 a(2, 0, 0), b(0, 0, 4);
    ExpectVec(a, SlerpVector(a, b, 0));
    ExpectVec(b, SlerpVector(a, b, 1));
    ExpectVec(a, SlerpVector(a, b, -1));
    ExpectVec(b, SlerpVector(a, b, 2));
    glm::vec3 mid = SlerpVector(a, b, 0.5f);
    EXPECT_NEAR(3.0f, glm::length(mid), kEps);
    ExpectVec(3.0f * glm::normalize(glm::vec3(1, 0, 1)), mid);
    // Length and direction are blended separately: a quarter of the way from length 2 to 4 is 2.5,
    // and a quarter of the 90 degree turn is 22.5.
    glm::vec3 q = SlerpVector(a, b, 0.25f);
    EXPECT_NEAR(2.5f, glm::length(q), kEps);
    EXPECT_NEAR(22.5f, glm::degrees(std::atan2(q.z, q.x)), 1e-3f);
}

TEST(MathSlerpVector, TakesTheShortestArc) {
    // From 10 degrees to 350 degrees about y goes through 0, not 180.
    glm::vec3 a = Euler(0, 10, 0) * kForward, b = Euler(0, 350, 0) * kForward;
    ExpectVec(kForward, SlerpVector(a, b, 0.5f));
}

// Opposite vectors span no plane, so the turn needs an axis picked for it. The length still runs
// evenly from 1 to 3, which gives 1 + 2t.
TEST(MathSlerpVector, OppositeAndZeroVectorsGiveNoNaN) {
    glm::vec3 a(1, 0, 0), b(-3, 0, 0);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        glm::vec3 v = SlerpVector(a, b, t);
        EXPECT_TRUE(IsFinite(v));
        EXPECT_NEAR(1.0f + 2.0f * t, glm::length(v), kEps);
    }
    ExpectVec(b, SlerpVector(a, b, 1));
    // Horizontal opposite vectors turn about the vertical.
    EXPECT_NEAR(0.0f, SlerpVector(a, b, 0.5f).y, kEps);
    EXPECT_NEAR(2.0f, glm::length(SlerpVector(a, b, 0.5f)), kEps);
    // Vertical opposite vectors still get a perpendicular axis.
    glm::vec3 v = SlerpVector(kUp, -kUp, 0.5f);
    EXPECT_TRUE(IsFinite(v));
    EXPECT_NEAR(1.0f, glm::length(v), kEps);
    // Halfway through the half turn the vector lies level, so its y is 0 whichever horizontal axis
    // was picked.
    EXPECT_NEAR(0.0f, v.y, kEps);

    ExpectVec(glm::vec3(0), SlerpVector(glm::vec3(0), glm::vec3(0), 0.5f));
    // A zero vector has no direction, so the result borrows that of the other one and only the
    // length is blended: halfway from 0 to 2 is 1.
    ExpectVec(glm::vec3(0, 0, 1), SlerpVector(glm::vec3(0), glm::vec3(0, 0, 2), 0.5f));
    ExpectVec(glm::vec3(1, 0, 0), SlerpVector(glm::vec3(2, 0, 0), glm::vec3(0), 0.5f));
    // Parallel vectors need no turn; dividing by the sine of a zero angle would give NaN here.
    ExpectVec(glm::vec3(0, 3, 0), SlerpVector(glm::vec3(0, 2, 0), glm::vec3(0, 4, 0), 0.5f));
}

// ---- Scalars ---------------------------------------------------------------------------------

TEST(MathScalar, ClampLerpMoveTowards) {
    EXPECT_EQ(0.0f, Clamp01(-1));
    EXPECT_EQ(1.0f, Clamp01(2));
    EXPECT_EQ(0.25f, Clamp01(0.25f));
    // Comparisons with NaN are false, so a clamp made of plain comparisons could let it through;
    // the result wanted here is 0.
    EXPECT_EQ(0.0f, Clamp01(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(2.0f, Clamp(1.0f, 2.0f, 5.0f));
    EXPECT_EQ(5.0f, Clamp(9.0f, 2.0f, 5.0f));
    EXPECT_EQ(3.5f, Clamp(3.5f, 2.0f, 5.0f));
    EXPECT_EQ(4, Clamp(7, 1, 4));
    ExpectVec(glm::vec3(5, 0, 0), Lerp(glm::vec3(0), glm::vec3(10, 0, 0), 0.5f));
    ExpectVec(glm::vec3(10, 0, 0), Lerp(glm::vec3(0), glm::vec3(10, 0, 0), 1.5f));
    ExpectVec(glm::vec3(0), Lerp(glm::vec3(0), glm::vec3(10, 0, 0), -0.5f));
    // Only the unclamped form extrapolates: t = 1.5 over 0..10 gives 15, where Lerp stops at 10.
    EXPECT_EQ(15.0f, LerpUnclamped(0.0f, 10.0f, 1.5f));
    EXPECT_EQ(10.0f, Lerp(0.0f, 10.0f, 1.5f));
    // (3 - 2) / (6 - 2) = 0.25.
    EXPECT_EQ(0.25f, InverseLerp(2, 6, 3));
    EXPECT_EQ(1.5f, MoveTowards(1.0f, 3.0f, 0.5f));
    // The step is a limit, not a distance that must be covered: 5 is more than the gap of 2, so
    // the result lands on the target and does not overshoot.
    EXPECT_EQ(3.0f, MoveTowards(1.0f, 3.0f, 5.0f));
    EXPECT_EQ(0.5f, MoveTowards(1.0f, -3.0f, 0.5f));
    ExpectVec(glm::vec3(0, 0, 1), MoveTowards(glm::vec3(0), glm::vec3(0, 0, 4), 1));
    ExpectVec(glm::vec3(0, 0, 4), MoveTowards(glm::vec3(0), glm::vec3(0, 0, 4), 10));
    // Start and target coincide, so there is no direction to normalise and the point has to be
    // returned as it is.
    ExpectVec(glm::vec3(1, 1, 1), MoveTowards(glm::vec3(1), glm::vec3(1), 1));
}

// The tolerance grows with the values but has a floor near zero. At 1e6 a gap of 0.5 passes and 4
// fails; next to 0 a gap of 1e-7 passes and 1e-4 fails.
TEST(MathScalar, Approximately) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-4f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 4.0f));
}

// ---- Saturating truncation -------------------------------------------------------------------

TEST(MathTruncate, IntTable) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        float in;
        std::int32_t out;
    };
    // Fractions are dropped toward zero, so -1.5 gives -1. Casting an out-of-range float is
    // undefined in C++, hence the limits at both ends and 0 for NaN. The int maximum 2^31 - 1 is
    // not a float and rounds up to 2^31, so a float equal to that must already saturate.
    const Case cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {100.9f, 100},
        {-1.5f, -1},
        {-0.9f, 0},
        {0.9999f, 0},
        {16777216.0f, 16777216},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, max},        // 2^31
        {4294967296.0f, max},
        {1e30f, max},
        {inf, max},
        {-2147483648.0f, min}, // -2^31 exactly
        {-2147483649.0f, min}, // -2^31 - 1 (rounds to -2^31 as a float)
        {-2147483904.0f, min}, // the next float below -2^31
        {-1e30f, min},
        {-inf, min},
        {nan, 0},
        {-nan, 0},
    };
    for (const Case& c : cases) {
        // TruncateToInt and the template have to agree on the whole table.
        EXPECT_EQ(c.out, TruncateToInt(c.in)) << c.in;
        EXPECT_EQ(c.out, SaturatingTruncate<std::int32_t>(c.in)) << c.in;
    }
}

// A double can hold fractions next to the limits. 2147483647.9 lies above the int maximum yet
// truncates to exactly that maximum, and -2147483648.9 truncates to the minimum.
TEST(MathTruncate, DoubleOverload) {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(max, SaturatingTruncate<std::int32_t>(2147483647.9));
    EXPECT_EQ(max, SaturatingTruncate<std::int32_t>(2147483648.0));
    EXPECT_EQ(min, SaturatingTruncate<std::int32_t>(-2147483648.9));
    EXPECT_EQ(min, SaturatingTruncate<std::int32_t>(-2147483649.0));
    EXPECT_EQ(-2147483647, SaturatingTruncate<std::int32_t>(-2147483647.5));
    EXPECT_EQ(100, SaturatingTruncate<std::int32_t>(100.9));
    EXPECT_EQ(0, SaturatingTruncate<std::int32_t>(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(max, SaturatingTruncate<std::int32_t>(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(std::numeric_limits<std::int64_t>::max(),
              SaturatingTruncate<std::int64_t>(9223372036854775808.0));
    // 2^62 is in range and exact as a double, so it must pass through unsaturated.
    EXPECT_EQ(std::int64_t(1) << 62, SaturatingTruncate<std::int64_t>(4611686018427387904.0));
}

TEST(MathTruncate, Int64Table) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(max, TruncateToInt64(9223372036854775808.0f)); // 2^63
    EXPECT_EQ(max, TruncateToInt64(1e30f));
    EXPECT_EQ(max, TruncateToInt64(inf));
    EXPECT_EQ(min, TruncateToInt64(-9223372036854775808.0f)); // -2^63 exactly
    EXPECT_EQ(min, TruncateToInt64(-1e30f));
    EXPECT_EQ(min, TruncateToInt64(-inf));
    EXPECT_EQ(0, TruncateToInt64(std::numeric_limits<float>::quiet_NaN()));
    // This is 2^63 - 2^39, the largest float below 2^63, as a float carries 24 significant bits.
    // It must convert exactly, while the next float up saturates.
    EXPECT_EQ(std::int64_t(9223371487098961920), TruncateToInt64(9223371487098961920.0f)); // below 2^63
    EXPECT_EQ(std::int64_t(2147483648), TruncateToInt64(2147483648.0f));
    EXPECT_EQ(100, TruncateToInt64(100.9f));
    EXPECT_EQ(-1, TruncateToInt64(-1.5f));
}

TEST(MathTruncate, OtherTypesAndConstexpr) {
    EXPECT_EQ(std::uint32_t(0), SaturatingTruncate<std::uint32_t>(-5.0f));
    // -0.5 truncates to 0, whereas -5 above is out of range for an unsigned type and saturates to
    // 0.
    EXPECT_EQ(std::uint32_t(0), SaturatingTruncate<std::uint32_t>(-0.5f));
    EXPECT_EQ(std::numeric_limits<std::uint32_t>::max(), SaturatingTruncate<std::uint32_t>(4294967296.0f));
    EXPECT_EQ(std::int16_t(32767), SaturatingTruncate<std::int16_t>(40000.0f));
    EXPECT_EQ(std::int16_t(-32768), SaturatingTruncate<std::int16_t>(-40000.0f));
    // 255.9 fits once its fraction is gone, so the limit is reached by truncation.
    EXPECT_EQ(std::uint8_t(255), SaturatingTruncate<std::uint8_t>(255.9f));
    static_assert(TruncateToInt(100.9f) == 100);
    // An out-of-range cast is not a constant expression, so this compiles only if the limit is
    // tested before the cast.
    static_assert(TruncateToInt(3e9f) == std::numeric_limits<std::int32_t>::max());
}

// ---- Random ----------------------------------------------------------------------------------

TEST(MathRandom, SameSeedSameSequence) {
    Random::InitState(1234);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(Random::value());
        first.push_back(float(Random::Range(0, 1000)));
        first.push_back(Random::Range(-5.0f, 5.0f));
    }
    // The second pass has to make the same calls in the same order, since they all draw from one
    // state. With three draws per round, round i starts at first[3 * i].
    Random::InitState(1234);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(first[3 * i], Random::value());
        EXPECT_EQ(first[3 * i + 1], float(Random::Range(0, 1000)));
        EXPECT_EQ(first[3 * i + 2], Random::Range(-5.0f, 5.0f));
    }
    Random::InitState(1235);
    int same = 0;
    for (int i = 0; i < 100; ++i)
        same += Random::value() == first[3 * i];
    // Another seed must give another sequence; a few chance matches in 100 are tolerated.
    EXPECT_LT(same, 5);
}

TEST(MathRandom, KnownSequenceIsThePlatformIndependentAlgorithm) {
    // xoshiro128** from a fixed state: the reference values of the algorithm itself.
    Random::SetState({{1, 2, 3, 4}});
    // The output uses the second word: 2 * 5 = 10, rotated left by 7 is 1280, times 9 is 11520.
    // The state step then turns that word into 2 ^ (3 ^ 1) = 0, so the next output is 0.
    EXPECT_EQ(11520u, Random::NextUInt());
    EXPECT_EQ(0u, Random::NextUInt());
    EXPECT_EQ(5927040u, Random::NextUInt());
    EXPECT_EQ(70819200u, Random::NextUInt());
}

TEST(MathRandom, StateRoundTrip) {
    Random::InitState(7);
    // The saved state must hold all the generator needs, since the same call after restoring it
    // has to repeat the same number.
    Random::State s = Random::GetState();
    int a = Random::Range(0, 1 << 30);
    Random::SetState(s);
    EXPECT_EQ(a, Random::Range(0, 1 << 30));
    // xoshiro can never leave the all-zero state and would return 0 for good, so this state must
    // not be used as given.
    Random::SetState({{0, 0, 0, 0}});
    EXPECT_NE(Random::NextUInt() | Random::NextUInt(), 0u);
}

TEST(MathRandom, IntRangeIsHalfOpen) {
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = Random::Range(3, 8);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 8);
        seen.insert(r);
    }
    // The upper bound is excluded. With 2000 draws over five values each one turns up, and the
    // fixed seed makes the outcome repeatable.
    EXPECT_EQ((std::set<int>{3, 4, 5, 6, 7}), seen);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(5, Random::Range(5, 6));
        // An empty or reversed integer range gives back its first argument.
        EXPECT_EQ(5, Random::Range(5, 5));
        EXPECT_EQ(5, Random::Range(5, 2));
        int r = Random::Range(-3, 0);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 0);
    }
    // The widest span does not overflow.
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, too large for an int, so the width has to be computed in an
        // unsigned or wider type.
        int r = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(r, std::numeric_limits<int>::max());
    }
}

TEST(MathRandom, IntRangeIsRoughlyUniform) {
    Random::InitState(99);
    int counts[10] = {};
    for (int i = 0; i < 100000; ++i)
        ++counts[Random::Range(0, 10)];
    for (int c : counts) {
        // About 10000 hits are expected per value with a standard deviation near 95, so 500 either
        // way is more than five deviations.
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

TEST(MathRandom, FloatRangeIsInclusive) {
    Random::InitState(5);
    // lo and hi start at the opposite ends of 0..1, so the draws pull them apart.
    float lo = 1.0f, hi = 0.0f, sum = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        // 0.1 and 0.3 are not exact in binary and a scaled result may round just past an end, so
        // the bounds are checked strictly.
        float r = Random::Range(0.1f, 0.3f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LE(r, 0.3f);
        // Float bounds may come in either order, unlike integer bounds.
        float back = Random::Range(2.0f, -2.0f);
        ASSERT_GE(back, -2.0f);
        ASSERT_LE(back, 2.0f);
    }
    EXPECT_LT(lo, 1e-3f);
    EXPECT_GT(hi, 1.0f - 1e-3f);
    EXPECT_NEAR(0.5f, sum / 100000.0f, 0.01f);
    EXPECT_EQ(4.0f, Random::Range(4.0f, 4.0f));
}

TEST(MathRandom, FloatRangeOverTheWholeFloatLineStaysFiniteAndSpread) {
    // b - a overflows to infinity here; the mapping must not hand back the top end or NaN.
    constexpr float big = std::numeric_limits<float>::max();
    Random::InitState(3);
    int below = 0, above = 0;
    for (int i = 0; i < 1000; ++i) {
        const float r = Random::Range(-big, big);
        ASSERT_TRUE(std::isfinite(r)) << r;
        (r < 0.0f ? below : above)++;
    }
    // About 500 draws are expected on each side of zero; a mapping stuck at one end would leave
    // the other side empty.
    EXPECT_GT(below, 400);
    EXPECT_GT(above, 400);
    Random::SetState({{0, 0, 0, 1}}); // its first value() is exactly 0
    // A draw of 0 must map to the lower end exactly, even though the width does not fit a float.
    EXPECT_EQ(-big, Random::Range(-big, big));
}

TEST(MathRandom, FloatEndsAreReachable) {
    // value() maps the top 24 bits over 2^24 - 1: all ones give exactly 1, zeros exactly 0.
    Random::SetState({{0, 0, 0, 1}});
    bool gotZero = false;
    for (int i = 0; i < 4 && !gotZero; ++i)
        gotZero = Random::value() == 0.0f;
    EXPECT_TRUE(gotZero);
    // The top 24 bits fit a float without rounding, so 16777215 / 16777215 is exactly 1. This
    // checks the arithmetic alone, without waiting for such a rare draw.
    EXPECT_EQ(1.0f, float(0xFFFFFFFFu >> 8) / 16777215.0f);
}

// ---- Animation curves ------------------------------------------------------------------------

TEST(MathCurve, LinearMidpointAndHeldEnds) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 10);
    ASSERT_EQ(2, c.length());
    // The slope is 10 / 2 = 5 per unit of time, so t = 1 gives 5. Outside the keys the nearest end
    // value is held.
    EXPECT_NEAR(5.0f, c.Evaluate(1), kEps);
    EXPECT_NEAR(2.5f, c.Evaluate(0.5f), kEps);
    EXPECT_NEAR(7.5f, c.Evaluate(1.5f), kEps);
    EXPECT_EQ(0.0f, c.Evaluate(0));
    EXPECT_EQ(10.0f, c.Evaluate(2));
    EXPECT_EQ(0.0f, c.Evaluate(-5));
    EXPECT_EQ(10.0f, c.Evaluate(50));
    EXPECT_EQ(0.0f, c.Evaluate(std::numeric_limits<float>::quiet_NaN()));
}

TEST(MathCurve, EaseInOutIsSymmetricAndFlatAtTheEnds) {
    AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(0.5f, c.Evaluate(0.5f), kEps);
    // The curve is symmetric about its middle (0.5, 0.5), so values at t and 1 - t add up to 1.
    for (float t : {0.1f, 0.2f, 0.3f, 0.4f})
        EXPECT_NEAR(1.0f, c.Evaluate(t) + c.Evaluate(1 - t), kEps);
    // smoothstep: 3t^2 - 2t^3
    EXPECT_NEAR(3 * 0.01f - 2 * 0.001f, c.Evaluate(0.1f), kEps);
    // 3/16 - 2/64 = 0.15625.
    EXPECT_NEAR(0.15625f, c.Evaluate(0.25f), kEps);
    EXPECT_LT(c.Evaluate(0.1f), 0.1f); // eases in
    EXPECT_GT(c.Evaluate(0.9f), 0.9f); // eases out
    EXPECT_EQ(1.0f, c.Evaluate(3));
}

TEST(MathCurve, NoKeysSingleKeyAndConstant) {
    EXPECT_EQ(0.0f, AnimationCurve().Evaluate(0.5f));
    // With a single key its tangents of 3 have no effect; the value 7 holds at all times.
    AnimationCurve one({Keyframe{1.0f, 7.0f, 3.0f, 3.0f}});
    for (float t : {-1.0f, 1.0f, 2.0f})
        EXPECT_EQ(7.0f, one.Evaluate(t));
    // Equal start and end times leave no span to divide by, so Linear makes one key from the first
    // value, 3, and drops the 9.
    EXPECT_EQ(1, AnimationCurve::Linear(2, 3, 2, 9).length());
    EXPECT_EQ(3.0f, AnimationCurve::Linear(2, 3, 2, 9).Evaluate(5));
    AnimationCurve k = AnimationCurve::Constant(0, 1, 4);
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 9.0f})
        EXPECT_EQ(4.0f, k.Evaluate(t));
}

TEST(MathCurve, HermiteValueByHand) {
    // Keys (1, 2, out 4) and (3, 6, in -1): dt = 2, at t = 1.5 s = 0.25:
    // h00 = 2/64 - 3/16 + 1 = 0.84375, h10 = 1/64 - 2/16 + 1/4 = 0.140625,
    // h01 = 0.15625, h11 = 1/64 - 1/16 = -0.046875.
    // v = 0.84375*2 + 0.140625*2*4 + 0.15625*6 + (-0.046875)*2*(-1) = 3.84375
    AnimationCurve c({Keyframe{1, 2, 0, 4}, Keyframe{3, 6, -1, 0}});
    EXPECT_NEAR(3.84375f, c.Evaluate(1.5f), kEps);
    // The in tangent of the left key and the out tangent of the right key do not matter inside.
    AnimationCurve d({Keyframe{1, 2, 100, 4}, Keyframe{3, 6, -1, -100}});
    EXPECT_NEAR(3.84375f, d.Evaluate(1.5f), kEps);
}

TEST(MathCurve, SeveralKeysFindTheirInterval) {
    AnimationCurve c(
        {Keyframe{0, 0, 0, 1}, Keyframe{1, 1, 1, 1}, Keyframe{2, 0, -1, 2}, Keyframe{4, 4, 2, 2}});
    EXPECT_NEAR(0.5f, c.Evaluate(0.5f), kEps);
    // At a key's own time both neighbouring intervals give the key's value, so it does not matter
    // which one is chosen.
    EXPECT_NEAR(1.0f, c.Evaluate(1.0f), kEps);
    EXPECT_NEAR(0.0f, c.Evaluate(2.0f), kEps);
    EXPECT_NEAR(2.0f, c.Evaluate(3.0f), kEps);  // straight line of slope 2
    EXPECT_NEAR(0.75f, c.Evaluate(1.5f), kEps); // 0.5*1 + 0.125*1 + 0.5*0 - 0.125*(-1)
}

// An infinite tangent at either end of an interval makes it hold the left value until the right
// key's time. It has to be caught before the Hermite formula, where infinity would spread and,
// times a weight of 0, give NaN.
TEST(MathCurve, InfiniteTangentIsAStep) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    AnimationCurve c({Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}});
    EXPECT_EQ(1.0f, c.Evaluate(0.5f));
    EXPECT_EQ(1.0f, c.Evaluate(0.999f));
    EXPECT_EQ(5.0f, c.Evaluate(1.0f));
    AnimationCurve d({Keyframe{0, 1, 0, 0}, Keyframe{1, 5, -inf, 0}});
    EXPECT_EQ(1.0f, d.Evaluate(0.5f));
}

TEST(MathCurve, UnsortedKeysAreSortedAndAddKeyKeepsOrder) {
    AnimationCurve c({Keyframe{2, 10, 5, 0}, Keyframe{0, 0, 0, 5}});
    ASSERT_EQ(2, c.length());
    EXPECT_EQ(0.0f, c.keys[0].time);
    EXPECT_NEAR(5.0f, c.Evaluate(1), kEps);
    // AddKey returns the index at which the key landed: time 1 goes between 0 and 2, time 5 goes
    // last at index 3, and time -1 goes first.
    EXPECT_EQ(1, c.AddKey(1, 100));
    EXPECT_EQ(100.0f, c.Evaluate(1));
    EXPECT_EQ(3, c.AddKey(5, 1));
    EXPECT_EQ(0, c.AddKey(-1, 1));
    // keys can be filled directly, which skips the sorting done by the constructor, so Sort has to
    // follow.
    c.keys = {Keyframe{3, 3, 0, 0}, Keyframe{1, 1, 0, 0}};
    c.Sort();
    EXPECT_EQ(1.0f, c.keys[0].time);
}

// NaN compares false with everything, which breaks the ordering std::sort relies on, so such keys
// need a place of their own.
TEST(MathCurve, NaNKeyTimesNeverLeaveTheKeys) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Sorting sends NaN times to the back, where evaluation ignores them.
    AnimationCurve c({Keyframe{nan, 9, 0, 0}, Keyframe{1, 1, 1, 1}, Keyframe{0, 0, 1, 1}});
    EXPECT_EQ(0.0f, c.keys[0].time);
    EXPECT_EQ(1.0f, c.keys[1].time);
    EXPECT_NEAR(0.5f, c.Evaluate(0.5f), kEps);
    // Past the last usable key, at time 1, its value is held; the 9 of the NaN key does not count.
    EXPECT_EQ(1.0f, c.Evaluate(2.0f));
    // Keys filled in directly, unsorted: a value of some key, never a read past the end.
    c.keys = {Keyframe{0, 0, 0, 0}, Keyframe{2, 2, 0, 0}, Keyframe{nan, 7, 0, 0}};
    EXPECT_EQ(2.0f, c.Evaluate(5.0f));
    // Flat tangents between (0, 0) and (2, 2) meet halfway at 1, unaffected by the NaN key behind
    // them.
    EXPECT_NEAR(1.0f, c.Evaluate(1.0f), kEps);
    c.keys = {Keyframe{0, 0, 0, 0}, Keyframe{nan, 5, 0, 0}, Keyframe{2, 2, 0, 0}};
    // With the NaN key in the middle only a finite result is promised, not a particular value.
    for (float t : {0.5f, 1.0f, 1.5f})
        EXPECT_TRUE(std::isfinite(c.Evaluate(t))) << t;
}

namespace {
// A visitor that records the field names, as the loader and the dumper walk them.
struct NameRecorder {
    std::vector<std::string> names;
    template <class T>
    void operator()(const char* name, T&) {
        names.push_back(name);
    }
};
} // namespace

// A member left out of Fields is invisible to visitors, so a new one belongs both there and in the
// list here, in the same order.
TEST(MathCurve, FieldsNameEveryMember) {
    Keyframe k;
    NameRecorder r;
    k.Fields(r);
    EXPECT_EQ((std::vector<std::string>{"time", "value", "inTangent", "outTangent"}), r.names);
    AnimationCurve c;
    NameRecorder rc;
    c.Fields(rc);
    EXPECT_EQ((std::vector<std::string>{"keys"}), rc.names);
}
