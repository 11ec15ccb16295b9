/*
 * Checks the time conversions: SYSTEMTIME to and from FILETIME's count of 100-nanosecond ticks
 * since 1601, DOS date and time words, local time under a fixed zone rule, file-time comparison
 * and Unix seconds. St builds a SYSTEMTIME with wDayOfWeek left at 0. Ticks turns one into its
 * 64-bit tick count through SystemTimeToFileTime. The local-time tests use InZone with
 * kCentralEurope, so the expected offsets of one and two hours do not depend on the host.
 * Conversions are checked both ways, and out-of-range fields must fail with
 * ERROR_INVALID_PARAMETER.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TestSupport.h"
#include "win/time.h"

namespace {

// wDayOfWeek stays 0; the conversion to FILETIME does not read it.
SYSTEMTIME St(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

// Returns the file time as one 64-bit tick count.
ULONGLONG Ticks(const SYSTEMTIME& st) {
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return bfwin::FileTimeValue(ft);
}

using bftest::InZone;

// Central Europe, written as a POSIX rule so that no zone files are needed.
const char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(SystemTime, ConvertsBothWaysWithTheDayOfTheWeek) {
  // 1601-01-01 is tick 0 and a Monday (1). 116444736000000000 is the span from 1601 to the Unix
  // epoch, which fell on a Thursday (4). The last case is the latest time accepted.
  struct Case {
    SYSTEMTIME st;
    ULONGLONG ticks;
    WORD dayOfWeek;
  } cases[] = {
      {St(1601, 1, 1), 0ull, 1},
      {St(1970, 1, 1), 116444736000000000ull, 4},
      {St(1980, 1, 1), 119600064000000000ull, 2},
      {St(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
      {St(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ticks(c.st), c.ticks) << c.st.wYear;
    SYSTEMTIME back;
    FILETIME ft = bfwin::MakeFileTime(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wMinute, c.st.wMinute);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    // The day of the week comes only from the conversion back, since St leaves it at 0.
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
  }
}

TEST(SystemTime, FieldsOutOfRangeAreRejected) {
  // Each case breaks one rule. Years must lie from 1601 to 30827 and days must fit the month. 2000
  // is a leap year, but 1900, a century not divisible by 400, is not, and neither is 2001. Hour,
  // minute, second and millisecond are each one past their top.
  SYSTEMTIME bad[] = {
      St(1600, 12, 31), St(30828, 1, 1),  St(2000, 0, 1),         St(2000, 13, 1),
      St(2000, 1, 0),   St(2000, 4, 31),  St(1900, 2, 29),        St(2001, 2, 29),
      St(2000, 1, 1, 24), St(2000, 1, 1, 0, 60), St(2000, 1, 1, 0, 0, 60), St(2000, 1, 1, 0, 0, 0, 1000),
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    // Cleared so that the check below shows the failure set the code.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The day of the week is not checked, as on Windows.
  SYSTEMTIME st = St(2000, 2, 29);
  st.wDayOfWeek = 9;
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));

  // With the high bit set, the value lies beyond any time the conversion produces, so it is
  // refused.
  FILETIME huge{0, 0x80000000u};
  SYSTEMTIME out;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
}

TEST(DosTime, RoundTripsFrom1980To2107InTwoSecondSteps) {
  // Date is (year - 1980) << 9 | month << 5 | day, and time is hour << 11 | minute << 5 | seconds
  // / 2. So 2107-12-31 is 127 << 9 | 12 << 5 | 31 = 0xFF9F, and 23:59:58 is 0xB800 + 0x760 + 29 =
  // 0xBF7D.
  struct Case {
    SYSTEMTIME st;
    WORD date, time;
    WORD secondsBack;  // DOS keeps even seconds only
  } cases[] = {
      {St(1980, 1, 1), 0x0021, 0x0000, 0},
      {St(2107, 12, 31, 23, 59, 58), 0xFF9F, 0xBF7D, 58},
      {St(2107, 12, 31, 23, 59, 59, 999), 0xFF9F, 0xBF7D, 58},
      {St(2024, 6, 15, 13, 45, 37), static_cast<WORD>((44 << 9) | (6 << 5) | 15),
       static_cast<WORD>((13 << 11) | (45 << 5) | 18), 36},
      {St(2000, 2, 29, 0, 0, 1), static_cast<WORD>((20 << 9) | (2 << 5) | 29), 0x0000, 0},
  };
  // 37 seconds is stored as field 18 and comes back as 36; milliseconds are dropped, so 59.999
  // returns as 58.
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time)) << c.st.wYear;
    EXPECT_EQ(date, c.date) << c.st.wYear;
    EXPECT_EQ(time, c.time) << c.st.wYear;

    FILETIME back;
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, &back));
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&back, &st));
    EXPECT_EQ(st.wYear, c.st.wYear);
    EXPECT_EQ(st.wMonth, c.st.wMonth);
    EXPECT_EQ(st.wDay, c.st.wDay);
    EXPECT_EQ(st.wHour, c.st.wHour);
    EXPECT_EQ(st.wMinute, c.st.wMinute);
    EXPECT_EQ(st.wSecond, c.secondsBack);
    EXPECT_EQ(st.wMilliseconds, 0);
  }
}

TEST(DosTime, OutsideTheDosRangeOrInvalidFieldsFails) {
  // These are valid FILETIMEs but fall before 1980 or after 2107, so they have no DOS form.
  for (SYSTEMTIME st : {St(1979, 12, 31, 23, 59, 59), St(2108, 1, 1), St(1601, 1, 1)}) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    WORD d, t;
    EXPECT_FALSE(FileTimeToDosDateTime(&ft, &d, &t)) << st.wYear;
  }
  struct Case {
    WORD date, time;
  } bad[] = {
      {0x0000, 0x0000},                                       // month and day 0
      {static_cast<WORD>((1 << 9) | (13 << 5) | 1), 0},       // month 13
      {static_cast<WORD>((20 << 9) | (2 << 5) | 30), 0},      // 2000-02-30
      {static_cast<WORD>((21 << 9) | (2 << 5) | 29), 0},      // 2001-02-29
      {0x0021, static_cast<WORD>(24 << 11)},                  // hour 24
      {0x0021, static_cast<WORD>(60 << 5)},                   // minute 60
      {0x0021, 30},                                           // second 60
  };
  for (const Case& c : bad) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(DosDateTimeToFileTime(c.date, c.time, &ft)) << std::hex << c.date << " " << c.time;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(LocalTime, UsesTheOffsetInEffectAtThatMoment) {
  InZone zone(kCentralEurope);
  struct Case {
    SYSTEMTIME utc;
    WORD localHour;
  } cases[] = {
      {St(2024, 1, 15, 12), 13},   // winter, +1
      {St(2024, 7, 15, 12), 14},   // summer, +2
      {St(2024, 12, 31, 23, 30), 0},  // crosses into the next year
  };
  for (const Case& c : cases) {
    FILETIME ft, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &ft));
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wHour, c.localHour) << c.utc.wMonth;
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    // Converting back must reach the same UTC moment, so CompareFileTime returns 0.
    EXPECT_EQ(CompareFileTime(&back, &ft), 0) << c.utc.wMonth;

    SYSTEMTIME viaTz;
    // A null zone means the current one, so this must agree with FileTimeToLocalFileTime.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &viaTz));
    EXPECT_EQ(viaTz.wHour, c.localHour);
  }
}

TEST(LocalTime, TheRepeatedHourMapsToTheEarlierMoment) {
  InZone zone(kCentralEurope);
  // 2024-10-27 02:30 happened twice: 00:30 UTC (summer time) and 01:30 UTC.
  FILETIME local, utc;
  SYSTEMTIME st = St(2024, 10, 27, 2, 30);
  ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  ASSERT_TRUE(FileTimeToSystemTime(&utc, &st));
  // The earlier moment is the summer-time one: 02:30 minus two hours.
  EXPECT_EQ(st.wHour, 0);
  EXPECT_EQ(st.wMinute, 30);
}

TEST(SystemTime, NowAgreesWithTheSystemClock) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  int64_t sec;
  long ns;
  bfwin::UnixFromFileTime(ft, &sec, &ns);
  // Compared within a minute, because the two clocks are read at different instants.
  int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(std::llabs(now - sec), 60);

  InZone zone(kCentralEurope);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  FILETIME a, b;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
  // Dividing by 10000000 turns ticks into seconds. The difference is 3600 in winter and 7200 in
  // summer, with a minute's slack because the two reads are separate.
  int64_t diff = static_cast<int64_t>(bfwin::FileTimeValue(b) - bfwin::FileTimeValue(a)) / 10000000;
  EXPECT_TRUE(std::llabs(diff - 3600) <= 60 || std::llabs(diff - 7200) <= 60) << diff;
}

TEST(FileTimes, CompareAsUnsigned64BitValues) {
  // In the fourth case a has the high bit set: read as signed it would be the smaller value, but
  // read as unsigned it is the larger.
  struct Case {
    FILETIME a, b;
    LONG result;
  } cases[] = {
      {{0, 0}, {0, 0}, 0},
      {{1, 0}, {0, 0}, 1},
      {{0xFFFFFFFFu, 0}, {0, 1}, -1},
      {{0, 0x80000000u}, {0xFFFFFFFFu, 0x7FFFFFFFu}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareFileTime(&c.a, &c.b), c.result);
    // Swapping the arguments must flip the sign of the result.
    EXPECT_EQ(CompareFileTime(&c.b, &c.a), -c.result);
  }
}

TEST(FileTimes, UnixTimesConvertExactlyToTheHundredNanosecond) {
  FILETIME ft = bfwin::FileTimeFromUnix(1700000000, 123456789);
  // 1700000000 s gives 17000000000000000 ticks, and 123456789 ns / 100 gives 1234567 ticks; the
  // last 89 ns are dropped.
  EXPECT_EQ(bfwin::FileTimeValue(ft), 116444736000000000ull + 17000000000000000ull + 1234567ull);
  int64_t sec;
  long ns;
  bfwin::UnixFromFileTime(ft, &sec, &ns);
  EXPECT_EQ(sec, 1700000000);
  // Because those 89 ns were dropped, the way back gives 123456700.
  EXPECT_EQ(ns, 123456700);
}

}  // namespace
