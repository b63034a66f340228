// SPDX-License-Identifier: MIT
#include "Calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A turn and the year TurnToYear is expected to give for it.
struct TurnYear {
    int32_t turn;
    int32_t year;
};

// Parameterised fixture: each TurnYear pair below becomes one test.
class TurnToYearEdges : public testing::TestWithParam<TurnYear> {};

TEST_P(TurnToYearEdges, GivesTheBandYear)
{
    // The turn is printed with a failure, so the failing case can be told from the others.
    EXPECT_EQ(TurnToYear(GetParam().turn), GetParam().year) << "turn " << GetParam().turn;
}

// The first and last turn of every band, and the step across the epoch.
INSTANTIATE_TEST_SUITE_P(Bands, TurnToYearEdges,
                         testing::Values(TurnYear{0, -4000}, TurnYear{1, -3950}, TurnYear{25, -2750},
                                         TurnYear{26, -2710}, TurnYear{50, -1750}, TurnYear{51, -1725},
                                         TurnYear{90, -750}, TurnYear{91, -730}, TurnYear{127, -10}, TurnYear{128, 10},
                                         TurnYear{140, 250}, TurnYear{141, 260}, TurnYear{240, 1250},
                                         TurnYear{241, 1255}, TurnYear{340, 1750}, TurnYear{341, 1752},
                                         TurnYear{440, 1950}, TurnYear{441, 1951}, TurnYear{539, 2049}));

// Every year is checked against the one before it, over the whole turn range. The step from turn
// 127 (-10) to turn 128 (10) shows that the year 0 is skipped.
TEST(TurnToYear, StrictlyIncreasingAndNeverZero)
{
    // The first year seeds the comparison, so the loop starts at MinTurn + 1.
    int32_t previous = TurnToYear(MinTurn);
    EXPECT_NE(previous, 0);
    for (int32_t turn = MinTurn + 1; turn <= MaxTurn; ++turn) {
        const int32_t year = TurnToYear(turn);
        EXPECT_GT(year, previous) << "turn " << turn;
        EXPECT_NE(year, 0) << "turn " << turn;
        previous = year;
    }
}

// Out-of-range turns are clamped. Turn -1 and INT32_MIN give turn 0's year of -4000, and turn 540
// and INT32_MAX give 2049, the year of turn 539.
TEST(TurnToYear, TurnsOutsideTheRangeTakeTheNearestEnd)
{
    EXPECT_EQ(TurnToYear(-1), -4000);
    EXPECT_EQ(TurnToYear(INT32_MIN), -4000);
    EXPECT_EQ(TurnToYear(540), 2049);
    EXPECT_EQ(TurnToYear(INT32_MAX), 2049);
}

// A year and the exact text YearText must give for it.
struct YearCase {
    int32_t year;
    const char* text;
};

class YearTextCases : public testing::TestWithParam<YearCase> {};

TEST_P(YearTextCases, PlainDigitsAndEra)
{
    // The expected text is a const char*, but YearText's result is compared by content.
    EXPECT_EQ(YearText(GetParam().year), GetParam().text);
}

// Negative years show their magnitude with "B.C.", and zero and positive years show "A.D.". The
// text for INT32_MIN holds 2147483648, which int32_t cannot hold.
INSTANTIATE_TEST_SUITE_P(Years, YearTextCases,
                         testing::Values(YearCase{-4000, "4000 B.C."}, YearCase{-10, "10 B.C."}, YearCase{-1, "1 B.C."},
                                         YearCase{0, "0 A.D."}, YearCase{10, "10 A.D."}, YearCase{1950, "1950 A.D."},
                                         YearCase{12345, "12345 A.D."}, YearCase{-32768, "32768 B.C."},
                                         YearCase{32767, "32767 A.D."}, YearCase{INT32_MIN, "2147483648 B.C."},
                                         YearCase{INT32_MAX, "2147483647 A.D."}));

}  // namespace
