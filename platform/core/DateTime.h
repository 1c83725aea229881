// Local time, the millisecond tick count and calendar date-times; over POSIX clocks
// and localtime_r.
#pragma once

#include <cstdint>

#include "platform/core/Types.h"

// Broken-down local time. wDayOfWeek: 0 = Sunday.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

void GetLocalTime(SYSTEMTIME* pTime);

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC), wrapping at 2^32: compare two
// counts by unsigned subtraction only.
DWORD GetTickCount();

// The distance between two date-times, in days.
class COleDateTimeSpan {
public:
    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days) : m_span(days) {}

    // Whole days: the span with half a second added away from zero, truncated toward zero.
    LONG GetDays() const;

private:
    double m_span = 0.0;
};

// A calendar date and time of day to the second, without time zone (local wall-clock
// time, as the program shows and stores it). Years 100 to 9999.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1 };

    // 30 December 1899, 00:00:00, valid.
    COleDateTime() = default;
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    explicit COleDateTime(const SYSTEMTIME& st);

    // The local time now, to the second.
    static COleDateTime GetCurrentTime();

    // Both return 0 on success; on a value that is no valid date-time they return 1
    // and leave the object invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }


    // The difference of two valid date-times; of an invalid one, a zero span.
    friend COleDateTimeSpan operator-(const COleDateTime& a, const COleDateTime& b);
    friend bool operator==(const COleDateTime& a, const COleDateTime& b)
    {
        return a.m_status == b.m_status && a.m_seconds == b.m_seconds;
    }
    friend bool operator<(const COleDateTime& a, const COleDateTime& b) { return a.m_seconds < b.m_seconds; }

private:
    int64_t m_seconds = 0; // seconds since 30 December 1899, 00:00:00
    DateTimeStatus m_status = valid;
};
