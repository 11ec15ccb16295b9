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

using namespace writer;

namespace {

const DWORD kReadSize = 262144;

WriterFormat SingleFileFormat(LPCTSTR lpszExtension, LPCTSTR lpszCaption, LPCTSTR lpszTooLarge,
                              LPCTSTR lpszCreateFailed) {
  WriterFormat f;
  f.strExtension = lpszExtension;
  f.nLimit = kLimit2GB;
  f.lpszCaptions[kRunEachFile] = lpszCaption;
  f.lpszCreateFailed[kRunEachFile] = lpszCreateFailed;
  f.strTooLarge = lpszTooLarge;
  // A source over the limit is skipped with the run's ending; an output that grows
  // past it is told as it is.
  f.nTooLargeEnds = kTooLargeSource;
  f.bSingleFile = TRUE;
  return f;
}

const WriterFormat& FormatOf(CStreamOutput::Kind kind) {
  static const WriterFormat gzip =
      SingleFileFormat(".gz", "[GZIP形式 ﾌｧｲﾙ単位圧縮] ",
                       "現バージョンでは2GB以上のGZIP形式ファイルの作成をサポートしていません。",
                       "GZIPファイルの作成に失敗しました。");
  static const WriterFormat bzip2 =
      SingleFileFormat(".bz2", "[BZIP2形式 ﾌｧｲﾙ単位圧縮] ",
                       "現バージョンでは2GB以上のBZIP2形式ファイルの作成をサポートしていません。",
                       "BZIP2ファイルの作成に失敗しました。");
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
    Tell(m_format.lpszCreateFailed[kRunEachFile], TRUE);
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
