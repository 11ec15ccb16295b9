/*
 * Turns the text the 7z program prints into a SevenZipListing. Parse splits the output into line
 * views, notes a password question and a "not an archive" message, then reads either the technical
 * "Key = value" form that follows a line of ten dashes, or the column form: header, separator,
 * entry lines cut at fixed columns, and a summary read by ParseSummary. SaysWrongPassword uses the
 * same line split on an extraction's output. Every view points into the CString given, so it is
 * used only while that call runs.
 */
#include "SevenZipListing.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Matched as a prefix after Trim, so the header's leading blanks and any trailing text do not
// matter.
const char kHeaderStart[] = "Date      Time    Attr         Size   Compressed  Name";
const char kSeparatorStart[] = "------------------- ----- ------------ ------------  ";
// Columns of an entry line.
const int kAttrColumn = 20;
// Byte offsets into an entry line; Column reads the half-open range [from, to), so size is 26..37,
// packed 39..50 and the name starts at 53.
const int kSizeColumn = 26;
const int kPackedColumn = 39;
const int kNameColumn = 53;

// The lines of the output, which they point into: a listing of many thousand entries
// is millions of bytes, read once.
std::vector<std::string_view> Lines(const CString& strOutput) {
  std::vector<std::string_view> lines;
  const std::string_view text(static_cast<LPCTSTR>(strOutput), strOutput.GetLength());
  // A guess of one line per 32 bytes, to spare most regrowth of the vector.
  lines.reserve(text.size() / 32 + 1);
  size_t nStart = 0;
  while (nStart < text.size()) {
    size_t nEnd = text.find('\n', nStart);
    // A last line without '\n' is still taken; output ending in '\n' adds no empty line, since the
    // loop stops once nStart reaches the end.
    if (nEnd == std::string_view::npos) nEnd = text.size();
    std::string_view line = text.substr(nStart, nEnd - nStart);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    nStart = nEnd + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  // An empty or all-blank view gives an empty view.
  if (b == std::string_view::npos) return std::string_view();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string_view Column(std::string_view line, size_t nFrom, size_t nTo) {
  // substr clamps a range running past the end: a 30-byte line read at 26..38 gives its last 4
  // bytes, trimmed.
  return nFrom < line.size() ? Trim(line.substr(nFrom, nTo - nFrom)) : std::string_view();
}

bool IsNumber(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// A number IsNumber took; one too large for 64 bits is the largest.
ULONGLONG Number(std::string_view s) {
  ULONGLONG n = 0;
  // The text is all digits, so the only failure is out of range: "99999999999999999999" (20
  // digits) gives 0xFFFFFFFFFFFFFFFF.
  if (std::from_chars(s.data(), s.data() + s.size(), n).ec != std::errc()) return ~0ull;
  return n;
}

// A line shorter than the separator compares unequal, so it is never taken for one.
bool IsSeparator(std::string_view line) { return line.compare(0, sizeof kSeparatorStart - 1, kSeparatorStart) == 0; }

// The summary: [date time] size [packed] N files[, M folders]. FALSE when the
// line is no summary.
bool ParseSummary(std::string_view line, SevenZipListing& listing) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < line.size();) {
    const size_t b = line.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    size_t e = line.find(' ', b);
    if (e == std::string_view::npos) e = line.size();
    words.push_back(line.substr(b, e - b));
    i = e;
  }
  size_t nFiles = 0;
  while (nFiles < words.size() && words[nFiles] != "files" && words[nFiles] != "files,") ++nFiles;
  // The size and the file count must both come before "files". In "2005-10-06 12:34:56 123 45 2
  // files" the date and time words are not numbers, leaving 123, 45 and 2.
  if (nFiles == words.size() || nFiles < 2) return false;
  std::vector<ULONGLONG> numbers;
  for (size_t i = 0; i < nFiles; ++i)
    if (IsNumber(words[i])) numbers.push_back(Number(words[i]));
  if (numbers.size() < 2) return false;
  listing.nTotalSize = numbers[0];
  // The last number is the file count, so a packed total is read only with three numbers: "123 2
  // files" gives size 123 and packed 0.
  listing.nTotalPacked = numbers.size() >= 3 ? numbers[1] : 0;
  return true;
}

const char kTechnicalSeparator[] = "----------";
const char kPasswordQuestion[] = "Enter password";

bool StartsWith(std::string_view s, const char* lpszStart) { return s.compare(0, std::strlen(lpszStart), lpszStart) == 0; }

// "2005-10-06 12:34:56.1234567" is shown as "05/10/06 12:34".
CString ShownDate(const std::string& stamp) {
  // "2005-10-06 12:34:56" gives "05-10-06 12:34" from offset 2, then "05/10/06 12:34".
  if (stamp.size() < 16 || stamp[4] != '-' || stamp[10] != ' ') return CString();
  std::string date = stamp.substr(2, 14);
  for (char& c : date)
    if (c == '-') c = '/';
  return CString(date.data(), static_cast<int>(date.size()));
}

// "2005-10-06 12:34:56.1234567" (the fraction in 100 ns steps) as a FILETIME of the
// same clock; FALSE for a field that is no such stamp.
BOOL StampTime(const std::string& stamp, FILETIME& ftTime) {
  static const char kForm[] = "dddd-dd-dd dd:dd:dd";
  if (stamp.size() < sizeof kForm - 1) return FALSE;
  for (size_t i = 0; i < sizeof kForm - 1; ++i)
    if (kForm[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != kForm[i]) return FALSE;
  const auto number = [&stamp](size_t nAt, size_t nDigits) {
    return static_cast<WORD>(std::strtoul(stamp.substr(nAt, nDigits).c_str(), NULL, 10));
  };
  SYSTEMTIME st = {};
  st.wYear = number(0, 4);
  st.wMonth = number(5, 2);
  st.wDay = number(8, 2);
  st.wHour = number(11, 2);
  st.wMinute = number(14, 2);
  st.wSecond = number(17, 2);
  // An impossible date, such as month 13, fails here.
  if (!::SystemTimeToFileTime(&st, &ftTime)) return FALSE;
  ULONGLONG nFraction = 0;
  if (stamp.size() > 20 && stamp[19] == '.') {
    // Up to seven fraction digits, padded with zeros: ".5" becomes 5000000 steps of 100 ns, half a
    // second.
    const std::string digits = (stamp.substr(20, 7) + "0000000").substr(0, 7);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return FALSE;
    nFraction = std::strtoull(digits.c_str(), NULL, 10);
  }
  // The fraction is added to the 64-bit count of 100 ns steps.
  const ULONGLONG nTime = (static_cast<ULONGLONG>(ftTime.dwHighDateTime) << 32 | ftTime.dwLowDateTime) + nFraction;
  ftTime.dwLowDateTime = static_cast<DWORD>(nTime);
  ftTime.dwHighDateTime = static_cast<DWORD>(nTime >> 32);
  return TRUE;
}

// The technical form: after the separator, each entry's fields, each starting with
// its "Path"; the program writes a line end in a name as '_', so no name adds a field.
void ParseTechnical(const std::vector<std::string_view>& lines, size_t nFirst, SevenZipListing& listing) {
  size_t nEntries = 0;
  // Counting the "Path" lines first reserves the vector once for all entries.
  for (size_t i = nFirst; i < lines.size(); ++i) nEntries += StartsWith(lines[i], "Path = ");
  listing.entries.reserve(nEntries);
  SevenZipListing::Entry* pEntry = NULL;
  for (size_t i = nFirst; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t nEquals = line.find(" = ");
    // Only the first " = " splits, so a value that holds " = " stays whole.
    if (nEquals == std::string_view::npos || nEquals == 0) continue;
    const std::string_view key = line.substr(0, nEquals);
    const std::string_view value = line.substr(nEquals + 3);
    if (key == "Path") {
      listing.entries.emplace_back();
      pEntry = &listing.entries.back();
      std::string name(value);
      for (char& c : name)
        if (c == '/') c = '\\';
      pEntry->strName = CString(name.data(), static_cast<int>(name.size()));
      continue;
    }
    // Fields before the first "Path" belong to no entry and are passed over.
    if (!pEntry) continue;
    // Unlike the column form, the totals here are sums over the entries, not the program's
    // summary.
    if (key == "Size" && IsNumber(value)) {
      pEntry->nSize = Number(value);
      listing.nTotalSize += pEntry->nSize;
    } else if (key == "Packed Size" && IsNumber(value)) {
      pEntry->nPackedSize = Number(value);
      listing.nTotalPacked += pEntry->nPackedSize;
    } else if (key == "Modified") {
      const std::string stamp(value);
      pEntry->strDate = ShownDate(stamp);
      pEntry->bHasTime = StampTime(stamp, pEntry->ftLocal);
    } else if (key == "Folder") {
      pEntry->bFolder = value == "+";
    } else if (key == "Attributes") {
      // The system's attribute letters, then the Unix mode when the entry has one.
      const size_t nBlank = value.find(' ');
      // For "A lrwxrwxrwx", letters are "A" and the mode starts with 'l', a link; without a blank
      // the whole value is letters.
      const std::string_view letters = value.substr(0, nBlank);
      const std::string_view mode = nBlank == std::string_view::npos ? std::string_view() : value.substr(nBlank + 1);
      if (letters.find('D') != std::string_view::npos || (!mode.empty() && mode[0] == 'd')) pEntry->bFolder = TRUE;
      if (!mode.empty() && mode[0] == 'l') pEntry->bLink = TRUE;
    } else if (key == "Symbolic Link" || key == "Hard Link") {
      if (!value.empty()) pEntry->bLink = TRUE;
    } else if (key == "Encrypted") {
      pEntry->bEncrypted = value == "+";
    }
  }
  // No summary exists in this form, so reaching the end of the lines is enough, even with no
  // entries.
  listing.bValid = TRUE;
}

}  // namespace

BOOL SevenZipListing::SaysWrongPassword(const CString& strOutput) {
  for (const std::string_view line : Lines(strOutput)) {
    if (!StartsWith(line, "ERROR: ")) continue;
    // An entry's name follows the program's words, an archive's name comes before them.
    const std::string_view words = line.substr(0, line.find(" : "));
    if (words.find("Wrong password") != std::string_view::npos) return TRUE;
    const std::string_view archiveWords = "Cannot open encrypted archive. Wrong password?";
    if (line.size() > archiveWords.size() &&
        line.compare(line.size() - archiveWords.size(), std::string_view::npos, archiveWords) == 0)
      return TRUE;
  }
  return FALSE;
}

SevenZipListing SevenZipListing::Parse(const CString& strOutput) {
  SevenZipListing listing;
  const std::vector<std::string_view> lines = Lines(strOutput);
  size_t nTechnical = std::string::npos;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    // Entry names come after the separator, where this is no question.
    if (nTechnical == std::string::npos && StartsWith(line, kPasswordQuestion)) listing.bPasswordAsked = TRUE;
    if (nTechnical == std::string::npos && line == kTechnicalSeparator) nTechnical = n + 1;
    // Every message looked for holds "archive", so other lines skip the trim and the comparisons.
    if (line.find("archive") == std::string_view::npos) continue;
    const std::string_view trimmed = Trim(line);
    if (trimmed == "file is not supported archive" || trimmed == "Cannot open the file as archive" ||
        trimmed.find("Can not open the file as archive") != std::string_view::npos)
      listing.bNotArchive = TRUE;
  }
  if (nTechnical != std::string::npos) {
    ParseTechnical(lines, nTechnical, listing);
    return listing;
  }
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).compare(0, sizeof kHeaderStart - 1, kHeaderStart) != 0) ++i;
  // Without a separator directly after the header, the listing stays invalid, though bNotArchive
  // or bPasswordAsked may already be set.
  if (i + 1 >= lines.size() || !IsSeparator(lines[i + 1])) return listing;
  size_t nLast = lines.size();
  while (nLast > 0 && Trim(lines[nLast - 1]).empty()) --nLast;
  listing.entries.reserve(lines.size() > i ? lines.size() - i : 0);
  for (i += 2; i < lines.size() && !IsSeparator(lines[i]); ++i) {
    const std::string_view line = lines[i];
    SevenZipListing summaryCheck;
    // Where no closing separator comes, the last non-blank line is the summary, not an entry; a
    // throwaway listing keeps its totals from being written here.
    if (i + 1 == nLast && ParseSummary(line, summaryCheck)) break;  // no closing separator
    // A line that ends before the name column holds no name.
    if (line.size() <= static_cast<size_t>(kNameColumn)) continue;
    listing.entries.emplace_back();
    Entry& entry = listing.entries.back();
    size_t nNameEnd = line.size();
    while (nNameEnd > static_cast<size_t>(kNameColumn) && line[nNameEnd - 1] == ' ') --nNameEnd;
    std::string name(line.substr(kNameColumn, nNameEnd - kNameColumn));
    for (char& c : name)
      if (c == '/') c = '\\';
    entry.strName = CString(name.data(), static_cast<int>(name.size()));
    const std::string_view attr = Column(line, kAttrColumn, kSizeColumn - 1);
    entry.bFolder = !attr.empty() && attr[0] == 'D';
    const std::string_view size = Column(line, kSizeColumn, kPackedColumn - 1);
    const std::string_view packed = Column(line, kPackedColumn, kNameColumn - 2);
    if (IsNumber(size)) entry.nSize = Number(size);
    if (IsNumber(packed)) entry.nPackedSize = Number(packed);
    // "2005-10-06 12:34:56" is shown as "05/10/06 12:34".
    if (line.size() >= 16 && line[0] != ' ') {
      std::string date(line.substr(2, 14));
      for (char& c : date)
        if (c == '-') c = '/';
      entry.strDate = CString(date.data(), static_cast<int>(date.size()));
    }
  }
  // The summary follows the closing separator; without one, it is the last line.
  std::string_view summary;
  if (i < lines.size() && IsSeparator(lines[i])) {
    // The first non-blank line after the closing separator.
    for (size_t j = i + 1; j < lines.size() && summary.empty(); ++j) summary = Trim(lines[j]).empty() ? "" : lines[j];
  } else {
    // Scanning back from the end for the last non-blank line.
    for (size_t j = lines.size(); j-- > 0 && summary.empty();) summary = Trim(lines[j]).empty() ? "" : lines[j];
  }
  // Validity rests on the summary alone; the entries read above stay even when it fails.
  listing.bValid = ParseSummary(summary, listing);
  return listing;
}
