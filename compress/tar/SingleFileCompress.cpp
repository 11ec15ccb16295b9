// A source is opened before its output is created, and the output takes its
// name only when it is whole: a source that cannot be read, a failed write or a
// stop never leaves an empty or cut file behind, nor costs a file of that name.
#include "SingleFileCompress.h"

#include "BZip2Compress.h"
#include "GzipCompress.h"

#include <afxwin.h>

#include <vector>

#include "CompressRequest.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

using namespace writer;

namespace {

const DWORD kReadSize = 262144;

WriterFormat SingleFileFormat(LPCTSTR lpszExtension, UINT nCaption, UINT nTooLarge, UINT nCreateFailed) {
  WriterFormat f;
  f.strExtension = lpszExtension;
  f.nLimit = kLimit2GB;
  f.nCaptions[kRunEachFile] = nCaption;
  f.nCreateFailed[kRunEachFile] = nCreateFailed;
  f.strTooLarge = UiText(nTooLarge);
  // A source over the limit is skipped with the run's ending; an output that grows
  // past it is told as it is.
  f.nTooLargeEnds = kTooLargeSource;
  f.bSingleFile = TRUE;
  return f;
}

const WriterFormat& FormatOf(CStreamOutput::Kind kind) {
  static const WriterFormat gzip =
      SingleFileFormat(".gz", IDS_GZIP_WRITER_CAPTION, IDS_GZIP_WRITER_TOO_LARGE, IDS_GZIP_WRITER_CREATE_FAILED);
  static const WriterFormat bzip2 =
      SingleFileFormat(".bz2", IDS_BZIP2_WRITER_CAPTION, IDS_BZIP2_WRITER_TOO_LARGE,
                       IDS_BZIP2_WRITER_CREATE_FAILED);
  return kind == CStreamOutput::kGzip ? gzip : bzip2;
}

}  // namespace

CGzipCompress::CGzipCompress() : CSingleFileCompress(CStreamOutput::kGzip) {}

CBZip2Compress::CBZip2Compress() : CSingleFileCompress(CStreamOutput::kBzip2) {}

CSingleFileCompress::CSingleFileCompress(CStreamOutput::Kind kind) : m_format(FormatOf(kind)), m_kind(kind) {}

BOOL CSingleFileCompress::BeginArchive(const CString& strPath) {
  m_strOutputPath = strPath;
  return TRUE;
}

EntryOutcome CSingleFileCompress::WriteFolder(CWriterRun&, const CString&, ULONGLONG) { return kEntryWritten; }

EntryOutcome CSingleFileCompress::WriteFile(CWriterRun& run, const CString& strEntryName,
                                            const CString& strSourcePath, int nIndex) {
  HANDLE hSource = OpenSource(strSourcePath);
  if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
  CSourceReader source(hSource);
  const BOOL bGzip = m_kind == CStreamOutput::kGzip;
  const CString strFileName = GetFileName(strEntryName);
  const int nLevel = bGzip ? (run.NonCompress() && run.StoredPatterns().MatchPatternList(strFileName)
                                  ? 0
                                  : run.Request().options.gzip.nLevel)
                           : run.Request().options.bzip2.nBlock;
  if (!m_output.Create(m_strOutputPath, m_kind, nLevel)) {
    ::CloseHandle(hSource);
    Tell(UiText(m_format.nCreateFailed[kRunEachFile]), TRUE);
    return kEntryTold;
  }
  m_strSourcePath = strSourcePath;
  run.SetFileText(strEntryName, nIndex, bGzip ? (nLevel ? "Deflate" : "Store") : "");
  std::vector<BYTE> buffer(kReadSize);
  EntryOutcome outcome = kEntryWritten;
  for (;;) {
    DWORD nRead = 0;
    outcome = run.ReadSource(source, buffer.data(), kReadSize, &nRead);
    if (outcome != kEntryWritten || nRead == 0) break;
    if (!m_output.Write(buffer.data(), nRead)) {
      outcome = kEntryWriteFailed;
      break;
    }
    if (m_output.OutputSize() > m_format.nLimit) {
      outcome = kEntryTooLarge;
      break;
    }
  }
  ::CloseHandle(hSource);
  return outcome;
}

EntryOutcome CSingleFileCompress::EndArchive(CWriterRun&) {
  // The gzip header carries the source's time, as the file had it.
  return m_output.Finish(static_cast<DWORD>(UnixTimeOf(m_strSourcePath))) ? kEntryWritten : kEntryWriteFailed;
}
