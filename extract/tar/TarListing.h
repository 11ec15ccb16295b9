// What the listers of this folder's readers find, for the archive views.
#pragma once

#include <afx.h>

#include <vector>

class CArchiveLister;

struct TarListing {
  struct Entry {
    CString strName;  // 'd' or 'f', then the entry path
    ULONGLONG nSize = 0;
    ULONGLONG nPackedSize = ~0ull;  // unknown inside one compressed stream
    DWORD nTime = 0;                // Unix seconds
  };
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;  // the archive file's length
  CString strInfo;             // field 1115: method or block level, "" leaves it unchanged
  BOOL bDamaged = FALSE;       // the listing stopped at damage
};

// The listing's entries into the main dialog's record, and the message.
void ListTarListing(CArchiveLister& lister, const TarListing& listing);
