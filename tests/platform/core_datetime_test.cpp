// Calendar date-times, whole-day differences, local time and the tick count.
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Days from the zero point (30 December 1899) to a date, counted by the standard library.
LONG DaysSinceZero(int y, int mo, int d)
{
    using namespace std::chrono;
    const sys_days zero = year(1899) / December / 30;
    const sys_days date = year(y) / month(unsigned(mo)) / day(unsigned(d));
    return LONG((date - zero).count());
}

} // namespace

TEST(DateTime, KeepsValidDatesAndRejectsImpossibleOnes)
{
    struct Case {
        int y, mo, d, h, mi, s;
        bool ok;
    };
    const Case cases[] = {
        {2024, 2, 29, 23, 59, 59, true},  // leap day
        {2000, 2, 29, 0, 0, 0, true},     // leap century
        {1899, 12, 30, 0, 0, 0, true},    // the zero point
        {100, 1, 1, 0, 0, 0, true},
        {9999, 12, 31, 23, 59, 59, true},
        {2023, 2, 29, 0, 0, 0, false},
        {1900, 2, 29, 0, 0, 0, false},    // not a leap year
        {2024, 4, 31, 0, 0, 0, false},
        {2024, 13, 1, 0, 0, 0, false},
        {2024, 0, 1, 0, 0, 0, false},
        {2024, 1, 0, 0, 0, 0, false},
        {2024, 1, 1, 24, 0, 0, false},
        {2024, 1, 1, 0, 60, 0, false},
        {2024, 1, 1, 0, 0, 60, false},
        {99, 1, 1, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, false},
    };
    const COleDateTime zero;
    for (const Case& c : cases) {
        COleDateTime t;
        EXPECT_EQ(t.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.ok ? 0 : 1) << c.y << "-" << c.mo << "-" << c.d;
        if (c.ok) {
            // The date lands on its day, and the time of day counts to the second.
            EXPECT_EQ((t - zero).GetDays(), DaysSinceZero(c.y, c.mo, c.d)) << c.y << "-" << c.mo << "-" << c.d;
            COleDateTime midnight(c.y, c.mo, c.d, 0, 0, 0);
            EXPECT_EQ(midnight == t, c.h == 0 && c.mi == 0 && c.s == 0);
            EXPECT_FALSE(t < midnight);
            COleDateTime later;
            if (later.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s + 1) == 0) {
                EXPECT_TRUE(t < later);
            }
        } else {
            // An invalid date-time gives no days at all.
            EXPECT_EQ((COleDateTime(2030, 1, 1, 0, 0, 0) - t).GetDays(), 0);
            EXPECT_FALSE(t == COleDateTime());
        }
    }
}

TEST(DateTime, WholeDaysBetweenAStampDateAndNow)
{
    const COleDateTime stamp(2024, 3, 1, 0, 0, 0);
    struct Case {
        COleDateTime now;
        LONG days;
    };
    const Case cases[] = {
        {COleDateTime(2024, 3, 1, 23, 59, 59), 0},
        {COleDateTime(2024, 3, 2, 0, 0, 0), 1},
        {COleDateTime(2024, 3, 2, 10, 0, 0), 1},
        {COleDateTime(2025, 3, 1, 0, 0, 0), 365},  // no 29 February in between
        {COleDateTime(2024, 2, 28, 0, 0, 0), -2},  // across the leap day, backwards
        {COleDateTime(2024, 2, 29, 12, 0, 0), 0},  // less than a day before
        {COleDateTime(2024, 2, 29, 0, 0, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ((c.now - stamp).GetDays(), c.days) << (c.now - COleDateTime()).GetDays();

    // Half a second away from zero.
    EXPECT_EQ(COleDateTimeSpan(1.0 - 0.4 / 86400).GetDays(), 1);
    EXPECT_EQ(COleDateTimeSpan(1.0 - 0.6 / 86400).GetDays(), 0);
    EXPECT_EQ(COleDateTimeSpan(-1.0 + 0.4 / 86400).GetDays(), -1);

    // An invalid side gives no days at all.
    COleDateTime bad;
    bad.SetDate(2024, 2, 30);
    EXPECT_EQ((COleDateTime(2030, 1, 1, 0, 0, 0) - bad).GetDays(), 0);
}

TEST(DateTime, LocalTimeMatchesTheSystemClock)
{
    time_t before = time(nullptr);
    SYSTEMTIME st;
    GetLocalTime(&st);
    time_t after = time(nullptr);

    tm t{};
    localtime_r(&before, &t);
    if (before != after && st.wSecond != t.tm_sec) localtime_r(&after, &t);
    EXPECT_EQ(st.wYear, t.tm_year + 1900);
    EXPECT_EQ(st.wMonth, t.tm_mon + 1);
    EXPECT_EQ(st.wDay, t.tm_mday);
    EXPECT_EQ(st.wDayOfWeek, t.tm_wday);
    EXPECT_EQ(st.wHour, t.tm_hour);
    EXPECT_EQ(st.wMinute, t.tm_min);
    EXPECT_EQ(st.wSecond, t.tm_sec);
    EXPECT_LT(st.wMilliseconds, 1000);

    COleDateTime now = COleDateTime::GetCurrentTime();
    // Valid, and on the system clock's day.
    EXPECT_EQ((now - COleDateTime()).GetDays(), DaysSinceZero(st.wYear, st.wMonth, st.wDay));
}

TEST(DateTime, TickCountAdvancesInMilliseconds)
{
    DWORD a = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    DWORD elapsed = GetTickCount() - a;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 60000u);
}
