// A source is opened before its output is created, and the output takes its
// name only when it is whole: a source that cannot be read, a failed write or a
// stop never leaves an empty or cut file behind, nor costs a file of that name.
#include "SingleFileRun.h"

#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "AppSettings.h"
#include "FileUtil.h"

namespace writer {

namespace {

const DWORD kReadSize = 262144;

enum Outcome { kWritten, kSourceUnread, kWriteFailed, kTooLarge, kStopped };

Outcome CheckWritten(const CStreamOutput& output, BOOL bWritten) {
  if (!bWritten) return kWriteFailed;
  return output.OutputSize() > kLimit2GB ? kTooLarge : kWritten;
}

Outcome Copy(CSourceReader& source, CStreamOutput& output, std::vector<BYTE>& buffer, CRunProgress& progress) {
  for (;;) {
    if (CProgressDlg::IsStopRequested()) return kStopped;
    DWORD nRead = 0;
    if (!source.Read(buffer.data(), kReadSize, &nRead)) return kSourceUnread;
    if (nRead == 0) return kWritten;
    const Outcome outcome = CheckWritten(output, output.Write(buffer.data(), nRead));
    if (outcome != kWritten) return outcome;
    progress.Consume(nRead);
  }
}

}  // namespace

void CompressEachFileTo(const SingleFileFormat& format, CAppSettings* pSettings, const CString* pNames, int nCount,
                        JobFlag* pOverwriteAll, JobFlag* pSkipAll) {
  if (!pSettings || nCount <= 0 || !pNames) return;
  CFileUtil util;
  const BOOL bGzip = format.kind == CStreamOutput::kGzip;
  const BOOL bNonCompress = bGzip && pSettings->m_bCompressNonCompress;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, const_cast<CString*>(pNames), nCount), util.GetFileName(pNames[0]),
                 nCount, format.lpszCaption);
  std::vector<BYTE> buffer(kReadSize);

  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    const CString strPath = SourcePath(pSettings, pNames[i]);
    const CString strFileName = util.GetFileName(pNames[i]);
    HANDLE hSource = OpenSource(strPath);
    if (hSource == INVALID_HANDLE_VALUE) {
      Tell(kTextCannotOpen, TRUE);
      continue;
    }
    CSourceReader source(hSource);
    if (!source.IsSized()) {
      ::CloseHandle(hSource);
      Tell(kTextCannotOpen, TRUE);
      continue;
    }
    if (source.Size() > kLimit2GB) {
      ::CloseHandle(hSource);
      Tell(format.lpszTooLarge, TRUE);
      continue;
    }
    // A single file takes the name chosen in the dialog as it is; a rename keeps
    // its extension.
    CString strBase = strFileName, strExtension = format.lpszExtension;
    if (nCount == 1 && !pSettings->m_strOutputName.IsEmpty()) {
      strBase = util.RemoveExtension(pSettings->m_strOutputName);
      strExtension = pSettings->m_strOutputName.Mid(strBase.GetLength());
    }
    const OutputDecision decision =
        ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, strExtension, pOverwriteAll, pSkipAll, NULL);
    if (decision != kOutputGo) {
      ::CloseHandle(hSource);
      if (decision == kOutputEndRun) break;
      continue;
    }
    const int nLevel = bGzip ? (bNonCompress && util.MatchPatternList(strFileName) ? 0 : pSettings->m_nGZipLevel)
                             : pSettings->m_nBZip2Block;
    CStreamOutput output;
    if (!output.Create(pSettings->m_strOutputFolder + strBase + strExtension, format.kind, nLevel)) {
      ::CloseHandle(hSource);
      Tell(format.lpszCreateFailed, TRUE);
      continue;
    }
    progress.SetCaption(format.lpszCaption + strBase + strExtension + kTextCreating);
    progress.SetFileText(strFileName, i + 1, bGzip ? (nLevel ? "Deflate" : "Store") : "");
    Outcome outcome = Copy(source, output, buffer, progress);
    ::CloseHandle(hSource);
    // The gzip header carries the source's time, as the file had it.
    if (outcome == kWritten && !output.Finish(static_cast<DWORD>(UnixTimeOf(strPath)))) outcome = kWriteFailed;
    CString strFailure;
    switch (outcome) {
      case kSourceUnread: strFailure = kTextCannotRead + CString(kSkipsItem); break;
      case kWriteFailed: strFailure = kTextWriteFailed + CString(kSkipsItem); break;
      case kTooLarge: strFailure = format.lpszTooLarge; break;
      default: break;
    }
    if (outcome != kWritten) TellDiscarded(strFailure, output.Discard());
    if (outcome == kStopped) break;
  }
  progress.End();
}

}  // namespace writer
