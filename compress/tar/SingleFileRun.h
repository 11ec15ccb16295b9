// The one run of the GZ and BZ2 writers, which differ only in their stream,
// their texts and the gzip writer's non-compress list.
#pragma once

#include <afx.h>

#include "ArchiveJob.h"
#include "StreamOutput.h"

class CAppSettings;

namespace writer {

struct SingleFileFormat {
  CStreamOutput::Kind kind;
  const char* lpszCaption;
  const char* lpszExtension;
  const char* lpszTooLarge;      // the source or the output is 2 GB or more
  const char* lpszCreateFailed;  // the stream could not be created
};

// One output per name, beside the others in the output folder; a single name
// takes the name chosen in the dialog.
void CompressEachFileTo(const SingleFileFormat& format, CAppSettings* pSettings, const CString* pNames, int nCount,
                        JobFlag* pOverwriteAll, JobFlag* pSkipAll);

}  // namespace writer
