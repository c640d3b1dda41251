/*
 * Checks that a curve interpolates linearly between sorted keys, holds its end values outside them
 * and keeps one key per time.
 */
#include <gtest/gtest.h>

#include "platform/AnimationCurve.h"

using namespace cf;

TEST(AnimationCurveTest, JoinsKeysByStraightLinesAndHoldsTheEndValuesOutside) {
    // Keys given out of order: the curve sorts them.
    AnimationCurve curve{{0.4f, 0.f}, {0.f, 0.5f}, {0.1f, 1.5f}};
    struct Row {
        float t, v;
    };
    // At 0.25, halfway between the keys at 0.1 and 0.4, the value is halfway from 1.5 to 0, so
    // 0.75.
    for (Row r : {Row{-1.f, 0.5f}, Row{0.f, 0.5f}, Row{0.05f, 1.f}, Row{0.1f, 1.5f},
                  Row{0.25f, 0.75f}, Row{0.4f, 0.f}, Row{3.f, 0.f}})
        EXPECT_NEAR(curve.Evaluate(r.t), r.v, 1e-5f) << "t = " << r.t;
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.keys()[1].time, 0.1f);
}

TEST(AnimationCurveTest, AKeyAtAnExistingTimeReplacesItAndAnEmptyCurveIsZero) {
    AnimationCurve curve;
    EXPECT_EQ(curve.Evaluate(0.3f), 0.f);
    curve.AddKey(0.2f, 4.f);
    EXPECT_EQ(curve.Evaluate(-5.f), 4.f);  // one key: constant
    EXPECT_EQ(curve.Evaluate(5.f), 4.f);
    curve.AddKey(0.2f, 2.f);
    EXPECT_EQ(curve.length(), 1);
    EXPECT_EQ(curve.Evaluate(0.2f), 2.f);
}
