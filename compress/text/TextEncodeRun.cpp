// A section is encoded from a source of known size into a text buffer that goes
// to the output a megabyte at a time. A run that fails keeps nothing of its
// output: one short of a file the user chose would pass for the one asked for.
#include "TextEncodeRun.h"

#include <afxwin.h>

#include <memory>
#include <vector>

#include "CompressRequest.h"
#include "CompressFrame.h"
#include "PathNames.h"
#include "WriterRun.h"

using namespace writer;

namespace textenc {

namespace {

const DWORD kReadSize = 1 << 20;
const size_t kFlushSize = 1 << 20;

CString FileNamePart(const CString& strName) {
  CString strPath = strName;
  strPath.Replace('/', '\\');
  return GetFileName(strPath);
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

// The hooks of the run over one codec. The size taken at a source's opening is
// what its section's header says, so a source that shrinks while it is read fails
// rather than give a section that lies.
class CSectionWriter : public CEntryWriter {
public:
  CSectionWriter(CSectionCodec& codec, const RunTexts& texts) : m_codec(codec) {
    m_format.strExtension = texts.extension;
    m_format.nLimit = kLimit2GB;
    m_format.nCaptions[kRunAll] = texts.captionAll;
    m_format.nCaptions[kRunEachFile] = texts.captionEachFile;
    m_format.nCreateFailed[kRunAll] = texts.createFailedAll;
    m_format.nCreateFailed[kRunEachFile] = texts.createFailedEachFile;
    m_format.nTooLargeBy[kRunAll] = texts.tooLargeAll;
    m_format.nTooLargeBy[kRunEachFile] = texts.tooLargeEachFile;
    m_format.nCannotOpenBy[kRunAll] = texts.cannotOpenAll;
    m_format.nCannotOpenBy[kRunEachFile] = texts.cannotOpenEachFile;
    m_format.nNameRefused = texts.nameRefused;
    m_format.bFlat = TRUE;
    m_format.bLeavesOutRefused = TRUE;
    m_format.bCaptionWithoutOutput = TRUE;
  }

private:
  const WriterFormat& Format() const override { return m_format; }
  BOOL TakesName(const CString& strEntryName) override { return m_codec.AcceptsName(HeaderNameBytes(strEntryName)); }
  ULONGLONG EntryTime(const CString&) override { return 0; }
  BOOL BeginArchive(const CString& strPath) override {
    m_pOut.reset(new Output);
    return m_pOut->file.Create(strPath);
  }
  void BeginNames(CWriterRun& run) override { m_codec.StartOutput(run.Order().size() > 1); }
  EntryOutcome WriteFolder(CWriterRun&, const CString&, ULONGLONG) override { return kEntryWritten; }
  EntryOutcome WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                         int nIndex) override;
  // An output of no whole section is not kept, and nothing more is said of it.
  EntryOutcome EndArchive(CWriterRun&) override {
    if (m_pOut->nSections == 0) return kEntryTold;
    return m_pOut->file.Commit() ? kEntryWritten : kEntryWriteFailed;
  }
  BOOL DiscardArchive() override { return m_pOut ? m_pOut->file.Discard() : TRUE; }

  CSectionCodec& m_codec;
  WriterFormat m_format;
  std::unique_ptr<Output> m_pOut;
};

EntryOutcome CSectionWriter::WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                       int nIndex) {
  Source source;
  if (!source.Open(strSourcePath)) return kSourceUnopened;
  const CString strPlainName = FileNamePart(strEntryName);
  Output& out = *m_pOut;
  run.SetFileText(strPlainName, nIndex, "");
  m_codec.Begin(HeaderNameBytes(strEntryName), strPlainName, source.nSize, out.text);
  for (ULONGLONG nLeft = source.nSize; nLeft > 0;) {
    const DWORD nWant = nLeft < kReadSize ? static_cast<DWORD>(nLeft) : kReadSize;
    DWORD nRead = 0;
    const EntryOutcome outcome = run.ReadSource(*source.pReader, out.buffer.data(), nWant, &nRead);
    if (outcome != kEntryWritten) return outcome;
    if (nRead == 0) return kSourceUnread;
    nLeft -= nRead;
    m_codec.Encode(out.buffer.data(), nRead, out.text);
    if (out.text.size() >= kFlushSize && !out.Flush()) return kEntryWriteFailed;
  }
  m_codec.End(out.text);
  if (!out.Flush()) return kEntryWriteFailed;
  ++out.nSections;
  return kEntryWritten;
}

}  // namespace

std::string HeaderNameBytes(const CString& strName) {
  const CString strFileName = FileNamePart(strName);
  const std::string utf8(static_cast<LPCTSTR>(strFileName), strFileName.GetLength());
  std::string cp932;
  return bfwin::Utf8ToCp932(utf8, &cp932) ? cp932 : utf8;
}

int EncodeAll(CSectionCodec& codec, const RunTexts& texts, const CompressRequest& request, CRunContext& context) {
  if (request.sources.GetCount() <= 0) return -1;
  CSectionWriter writer(codec, texts);
  return CWriterRun::CompressAll(writer, request, context);
}

int EncodeEachFile(CSectionCodec& codec, const RunTexts& texts, const CompressRequest& request,
                   CRunContext& context) {
  if (request.sources.GetCount() <= 0) return -1;
  CSectionWriter writer(codec, texts);
  return CWriterRun::CompressEachFile(writer, request, context);
}

}  // namespace textenc
