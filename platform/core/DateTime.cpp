// Local time, tick count and calendar date-times over clock_gettime and localtime_r.
#include "platform/core/DateTime.h"

#include <cmath>
#include <ctime>

namespace {

// Days from 1 January 1970 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

const int64_t kEpochOffsetDays = DaysFromCivil(1899, 12, 30);

} // namespace

void GetLocalTime(SYSTEMTIME* pTime)
{
    if (!pTime) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    pTime->wYear = WORD(t.tm_year + 1900);
    pTime->wMonth = WORD(t.tm_mon + 1);
    pTime->wDayOfWeek = WORD(t.tm_wday);
    pTime->wDay = WORD(t.tm_mday);
    pTime->wHour = WORD(t.tm_hour);
    pTime->wMinute = WORD(t.tm_min);
    pTime->wSecond = WORD(t.tm_sec > 59 ? 59 : t.tm_sec); // no leap second in the stamp forms
    pTime->wMilliseconds = WORD(ts.tv_nsec / 1000000);
}

DWORD GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

LONG COleDateTimeSpan::GetDays() const
{
    const double half = 0.5 / 86400.0;
    return LONG(std::trunc(m_span + (m_span < 0 ? -half : half)));
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return COleDateTime(st);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 ||
        nSec < 0 || nSec > 59) {
        m_status = invalid;
        m_seconds = 0;
        return 1;
    }
    const int64_t days = DaysFromCivil(nYear, nMonth, nDay) - kEpochOffsetDays;
    m_seconds = days * 86400 + nHour * 3600 + nMin * 60 + nSec;
    m_status = valid;
    return 0;
}

COleDateTimeSpan operator-(const COleDateTime& a, const COleDateTime& b)
{
    if (a.m_status != COleDateTime::valid || b.m_status != COleDateTime::valid) return COleDateTimeSpan();
    return COleDateTimeSpan(double(a.m_seconds - b.m_seconds) / 86400.0);
}
