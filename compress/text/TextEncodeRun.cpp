// A section is encoded from a source of known size into a text buffer that goes
// to the output a megabyte at a time. A run that fails keeps nothing of its
// output: one short of a file the user chose would pass for the one asked for.
#include "TextEncodeRun.h"

#include <afxwin.h>

#include <memory>
#include <vector>

#include "AppSettings.h"
#include "CompressFrame.h"
#include "FileUtil.h"

using namespace writer;

namespace textenc {

namespace {

const DWORD kReadSize = 1 << 20;
const size_t kFlushSize = 1 << 20;

enum Outcome { kSectionWritten, kSectionRefused, kSourceUnopened, kSourceUnread, kWriteFailed, kStopped };

CString FileNamePart(const CString& strName) {
  CString strPath = strName;
  strPath.Replace('/', '\\');
  return CFileUtil().GetFileName(strPath);
}

// The state of the output being written by a run.
struct Output {
  COutputFile file;
  std::string text;
  std::vector<BYTE> buffer = std::vector<BYTE>(kReadSize);
  int nSections = 0;

  BOOL Flush() {
    const BOOL bWritten = text.empty() || file.Write(text.data(), static_cast<DWORD>(text.size()));
    text.clear();
    return bWritten;
  }
};

struct Source {
  HANDLE hFile = INVALID_HANDLE_VALUE;
  std::unique_ptr<CSourceReader> pReader;
  ULONGLONG nSize = 0;
  ~Source() {
    pReader.reset();
    if (hFile != INVALID_HANDLE_VALUE) ::CloseHandle(hFile);
  }
  BOOL Open(const CString& strPath) {
    hFile = OpenSource(strPath);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    pReader.reset(new CSourceReader(hFile));
    nSize = pReader->Size();
    return pReader->IsSized();
  }
};

// Encodes the opened source as one section at the end of the output. The size
// taken at the opening is what the section's header says, so a source that
// shrinks while it is read fails rather than give a section that lies.
Outcome EncodeSection(CSectionCodec& codec, Source& source, const std::string& strNameBytes,
                      const CString& strPlainName, Output& out, CRunProgress& progress) {
  codec.Begin(strNameBytes, strPlainName, source.nSize, out.text);
  Outcome outcome = kSectionWritten;
  for (ULONGLONG nLeft = source.nSize; nLeft > 0;) {
    if (CProgressDlg::IsStopRequested()) {
      outcome = kStopped;
      break;
    }
    const DWORD nWant = nLeft < kReadSize ? static_cast<DWORD>(nLeft) : kReadSize;
    DWORD nRead = 0;
    if (!source.pReader->Read(out.buffer.data(), nWant, &nRead) || nRead == 0) {
      outcome = kSourceUnread;
      break;
    }
    nLeft -= nRead;
    codec.Encode(out.buffer.data(), nRead, out.text);
    if (out.text.size() >= kFlushSize && !out.Flush()) {
      outcome = kWriteFailed;
      break;
    }
    progress.Consume(nRead);
  }
  if (outcome == kSectionWritten) {
    codec.End(out.text);
    if (!out.Flush()) outcome = kWriteFailed;
  }
  if (outcome == kSectionWritten) ++out.nSections;
  return outcome;
}

// The message of a failure that ended a section; empty for anything else.
CString FailureText(Outcome outcome, const RunTexts& texts, BOOL bPerItem) {
  switch (outcome) {
    case kSourceUnopened:
      return bPerItem ? texts.cannotOpenEachFile : texts.cannotOpenAll;
    case kSourceUnread:
      return kTextCannotRead + CString(bPerItem ? kSkipsItem : kEndsRun);
    case kWriteFailed:
      return kTextWriteFailed + CString(bPerItem ? kSkipsItem : kEndsRun);
    default:
      return CString();
  }
}

// Keeps the output when it holds whole sections and nothing failed; after a
// failure or a stop nothing of it is kept, and a failure says so.
void FinishOutput(Output& out, Outcome last, const RunTexts& texts, BOOL bPerItem) {
  CString strFailure = FailureText(last, texts, bPerItem);
  if (strFailure.IsEmpty() && last != kStopped && out.nSections > 0) {
    if (out.file.Commit()) return;
    strFailure = kTextWriteFailed + CString(bPerItem ? kSkipsItem : kEndsRun);
  }
  TellDiscarded(strFailure, out.file.Discard());
}

}  // namespace

std::string HeaderNameBytes(const CString& strName) {
  const CString strFileName = FileNamePart(strName);
  const std::string utf8(static_cast<LPCTSTR>(strFileName), strFileName.GetLength());
  std::string cp932;
  return bfwin::Utf8ToCp932(utf8, &cp932) ? cp932 : utf8;
}

int EncodeAll(CSectionCodec& codec, const RunTexts& texts, CAppSettings* pSettings, const CString* pNames,
              int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CFileUtil util;
  const ULONGLONG nTotal = util.GetTotalSize(pSettings, pNames, nCount);
  if (nTotal > kLimit2GB) {
    Tell(texts.tooLargeAll);
    return -1;
  }
  CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  if (ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, texts.extension, NULL, NULL, NULL) != kOutputGo)
    return -1;
  Output out;
  if (!out.file.Create(pSettings->m_strOutputFolder + strBase + texts.extension)) {
    Tell(texts.createFailedAll);
    return -1;
  }
  CRunProgress progress;
  progress.Start(nTotal, util.GetFileName(FileNamePart(pNames[0])), nCount,
                 texts.captionAll + strBase + texts.extension + kTextCreating);
  codec.StartOutput(nCount > 1);

  Outcome outcome = kSectionWritten;
  for (int i = 0; i < nCount; ++i) {
    if (IsFolderName(pNames[i])) continue;
    if (CProgressDlg::IsStopRequested()) {
      outcome = kStopped;
      break;
    }
    const CString strPlainName = FileNamePart(pNames[i]);
    const std::string strNameBytes = HeaderNameBytes(pNames[i]);
    Source source;
    if (!codec.AcceptsName(strNameBytes))
      outcome = kSectionRefused;
    else if (!source.Open(SourcePath(pSettings, pNames[i])))
      outcome = kSourceUnopened;
    else {
      progress.SetFileText(strPlainName, i + 1, "");
      outcome = EncodeSection(codec, source, strNameBytes, strPlainName, out, progress);
    }
    // A name the codec refuses is left out with its message; anything else ends the run.
    if (outcome == kSectionRefused)
      Tell(texts.nameRefused);
    else if (outcome != kSectionWritten)
      break;
  }
  FinishOutput(out, outcome, texts, FALSE);
  progress.End();
  return outcome == kSectionWritten ? 0 : -1;
}

int EncodeEachFile(CSectionCodec& codec, const RunTexts& texts, CAppSettings* pSettings, const CString* pNames,
                   int nCount, JobFlag* pOverwriteAll, JobFlag* pSkipAll) {
  if (!pSettings || nCount <= 0 || !pNames || !pOverwriteAll || !pSkipAll) return -1;
  CFileUtil util;
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, pNames, nCount), util.GetFileName(FileNamePart(pNames[0])), nCount,
                 texts.captionEachFile);

  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    if (IsFolderName(pNames[i])) continue;
    const CString strPlainName = FileNamePart(pNames[i]);
    const std::string strNameBytes = HeaderNameBytes(pNames[i]);
    if (!codec.AcceptsName(strNameBytes)) {
      Tell(texts.nameRefused);
      continue;
    }
    Source source;
    if (!source.Open(SourcePath(pSettings, pNames[i]))) {
      Tell(texts.cannotOpenEachFile);
      continue;
    }
    if (source.nSize > kLimit2GB) {
      Tell(texts.tooLargeEachFile);
      continue;
    }
    CString strBase = EachFileBase(util, pSettings, strPlainName, nCount);
    const OutputDecision decision =
        ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, texts.extension, pOverwriteAll, pSkipAll, NULL);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    Output out;
    if (!out.file.Create(pSettings->m_strOutputFolder + strBase + texts.extension)) {
      Tell(texts.createFailedEachFile);
      continue;
    }
    progress.SetFileText(strPlainName, i + 1, "");
    codec.StartOutput(FALSE);
    const Outcome outcome = EncodeSection(codec, source, strNameBytes, strPlainName, out, progress);
    FinishOutput(out, outcome, texts, TRUE);
    if (outcome == kStopped) break;
  }
  progress.End();
  return 0;
}

}  // namespace textenc
