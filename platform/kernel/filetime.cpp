#include "win/time.h"

#include <ctime>

namespace bfwin {
namespace {

constexpr ULONGLONG kTicksPerSecond = 10000000ull;
constexpr ULONGLONG kTicksPerDay = kTicksPerSecond * 86400ull;
constexpr int64_t kDays1601To1970 = 134774;
constexpr int64_t kUnixEpochSeconds = kDays1601To1970 * 86400;  // 1970 in seconds since 1601

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}

bool FieldsValid(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s, unsigned ms) {
  return mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h < 24 && mi < 60 && s < 60 && ms < 1000;
}

ULONGLONG TicksFromFields(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s, unsigned ms) {
  int64_t days = DaysFromCivil(y, mo, d) + kDays1601To1970;
  return static_cast<ULONGLONG>(days) * kTicksPerDay + (h * 3600ull + mi * 60ull + s) * kTicksPerSecond +
         ms * 10000ull;
}

SYSTEMTIME FieldsFromTicks(ULONGLONG t) {
  int64_t days = static_cast<int64_t>(t / kTicksPerDay);
  ULONGLONG rest = t % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days - kDays1601To1970, &y, &m, &d);
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
  st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
  return st;
}

// The offset from UTC (seconds east) the TZ database gives for a moment.
long LocalOffsetAt(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

// A time moved by a number of seconds, never before 1601.
FILETIME Shifted(const FILETIME& ft, int64_t seconds) {
  int64_t v = static_cast<int64_t>(FileTimeValue(ft)) + seconds * static_cast<int64_t>(kTicksPerSecond);
  return MakeFileTime(v < 0 ? 0 : static_cast<ULONGLONG>(v));
}

}  // namespace

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  int64_t ticks = (seconds + kUnixEpochSeconds) * static_cast<int64_t>(kTicksPerSecond) + nanoseconds / 100;
  return MakeFileTime(ticks < 0 ? 0 : static_cast<ULONGLONG>(ticks));
}

void UnixFromFileTime(const FILETIME& ft, int64_t* seconds, long* nanoseconds) {
  ULONGLONG v = FileTimeValue(ft);
  *seconds = static_cast<int64_t>(v / kTicksPerSecond) - kUnixEpochSeconds;
  *nanoseconds = static_cast<long>(v % kTicksPerSecond) * 100;
}

}  // namespace bfwin

using namespace bfwin;

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *lpSystemTimeAsFileTime = FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  *lpSystemTime = FieldsFromTicks(FileTimeValue(ft));
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME ft, local;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &local);
  *lpSystemTime = FieldsFromTicks(FileTimeValue(local));
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = FieldsFromTicks(FileTimeValue(*lpFileTime));
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime) {
  // As on Windows the day of the week is ignored, and every other field must be in range.
  if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 ||
      !FieldsValid(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, st->wMilliseconds)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime =
      MakeFileTime(TicksFromFields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, st->wMilliseconds));
  return TRUE;
}

// Uses the offset in effect at that moment (TZ database), not today's as Windows
// does, so file times agree with what the rest of the desktop shows.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t sec;
  long ns;
  UnixFromFileTime(*lpFileTime, &sec, &ns);
  *lpLocalFileTime = Shifted(*lpFileTime, LocalOffsetAt(sec));
  return TRUE;
}

// The inverse, with the offset in effect at the moment the local time names;
// in the hour a clock turned back repeats, the earlier moment is taken.
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t local;
  long ns;
  UnixFromFileTime(*lpLocalFileTime, &local, &ns);
  // A zone changes its offset at most once around a given day: the offsets a
  // day before and after are the only ones the local time can have used.
  long candidates[] = {LocalOffsetAt(local - 86400), LocalOffsetAt(local), LocalOffsetAt(local + 86400)};
  bool found = false;
  long off = candidates[1];
  for (long c : candidates) {
    if (LocalOffsetAt(local - c) == c && (!found || c > off)) {
      off = c;
      found = true;
    }
  }
  *lpFileTime = Shifted(*lpLocalFileTime, -off);
  return TRUE;
}

// DOS times are local and count from 1980 in two-second steps; the FILETIME made
// is the same local time, as on Windows.
BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
  unsigned y = 1980u + (wFatDate >> 9), mo = (wFatDate >> 5) & 15u, d = wFatDate & 31u;
  unsigned h = wFatTime >> 11, mi = (wFatTime >> 5) & 63u, s = (wFatTime & 31u) * 2u;
  if (!lpFileTime || !FieldsValid(y, mo, d, h, mi, s, 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = MakeFileTime(TicksFromFields(y, mo, d, h, mi, s, 0));
  return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
  SYSTEMTIME st;
  if (!lpFatDate || !lpFatTime || !FileTimeToSystemTime(lpFileTime, &st) || st.wYear < 1980 || st.wYear > 2107) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *lpFatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  ULONGLONG a = FileTimeValue(*lpFileTime1), b = FileTimeValue(*lpFileTime2);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Only the current zone (a null zone) is known: Linux keeps zone rules in the
// TZ database, not in Windows' zone records.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZone, const SYSTEMTIME* lpUniversalTime,
                                     LPSYSTEMTIME lpLocalTime) {
  if (lpTimeZone) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  FILETIME ft, local;
  if (!lpLocalTime || !SystemTimeToFileTime(lpUniversalTime, &ft)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileTimeToLocalFileTime(&ft, &local);
  return FileTimeToSystemTime(&local, lpLocalTime);
}
