/*
 * Checks ShortNumberText on one half: a leading space, no zero before the point.
 */
#include "modGlobal.h"
#include "TextForms.h"

#include <gtest/gtest.h>

TEST(Smoke, ShortNumbers) {
    EXPECT_EQ(pellwin::ShortNumberText(0.5f), " .5");
}
