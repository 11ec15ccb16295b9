// The listing that the 7z program prints for its "l" command, as the 7z reader
// reads it: the column header, the separator line, the entry lines and the
// summary. Both the older layout (CR LF line ends, "N files") and today's
// (LF, a date in the summary, "N files, M folders", '/' between levels, UTF-8
// names) are taken, and the technical form of "l -slt" (one "Key = value" line
// per field of each entry), the only one that tells links and encrypted entries.
#pragma once

#include <afx.h>

#include <vector>

struct SevenZipListing {
  struct Entry {
    CString strName;  // levels separated by '\\'
    BOOL bFolder = FALSE;
    ULONGLONG nSize = 0;
    ULONGLONG nPackedSize = 0;
    CString strDate;  // "yy/mm/dd hh:mm"
    // The time as the program prints it (technical form only): its local time, which
    // it takes with the offset its zone has now, whatever the date, as Windows does.
    BOOL bHasTime = FALSE;
    FILETIME ftLocal = {0, 0};
    BOOL bLink = FALSE;       // a symbolic link (technical form only)
    BOOL bEncrypted = FALSE;  // its data needs the password (technical form only)
  };
  BOOL bValid = FALSE;        // header, separator and summary were found
  BOOL bNotArchive = FALSE;   // the program said it is no archive it can read
  BOOL bPasswordAsked = FALSE;  // the program asked for a password (to read the headers)
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;

  // Reads the program's output; bValid tells whether it was a listing.
  static SevenZipListing Parse(const CString& strOutput);
  // Whether the program's output of an extraction says a password was wrong.
  static BOOL SaysWrongPassword(const CString& strOutput);
};
