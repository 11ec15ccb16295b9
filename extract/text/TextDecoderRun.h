// The text decoders (Base64/MIME, UUE, XXE, BinHex) as a format of the extraction
// run: each encoded file the format's walk finds in the text is an entry, named as
// the text names it. The input is read through one read-only view of the whole file
// (its pages let go behind the walk, so that memory stays small whatever the file's
// size).
//
// Names taken from the text (begin lines, MIME headers, BinHex headers) come from
// whoever wrote the mail or post, so a file is always written under the plain file
// name at the end of its name, inside the destination.
#pragma once

#include <afx.h>

#include <vector>

#include "../ExtractRun.h"

class IArchiveListSink;

namespace textfmt {
class CTextFormat;
}

// What differs between the decoders: the run's captions, and the messages of the
// whole-file run's open failure and of the size limit.
struct TextDecoderTexts {
  ReaderFormat format;
  UINT nOpenFailed;
  UINT nSizeLimit;
};

// What the lister finds in a text, for the archive views.
struct TextListing {
  struct Entry {
    CString strName;  // 'f', then the name as the text gives it
    ULONGLONG nSize = 0;
  };
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;  // the text's length
  CString strKinds;            // field 1115 (Base64: "begin-base64", "mime")
};

// The plain file name an encoded file is written under: the part behind the last
// '/', '\' or ':' of its name, whole (one too long for the file system is refused
// where it would be written); "" when nothing usable is left.
CString PlainOutputName(const CString& strName);

class CTextDecoderRun : public CExtractRun {
public:
  BOOL ListArchive(LPCTSTR lpszPath, TextListing& listing);
  // The listing of the text the main dialog shows, into its record and panel.
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

protected:
  CTextDecoderRun(textfmt::CTextFormat& format, const TextDecoderTexts& texts);

private:
  class CEntrySink;
  class CViewPages;

  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  // The files with a name to write them under, counted by a first walk.
  PrescanResult Prescan() override;
  // Files whose header could not be read are passed over (a whole-file run logs
  // each), and a walk that ends on a damaged header logs it.
  BOOL NextEntry() override;
  // The next search passes over the data by itself.
  void SkipData(BOOL) override {}
  DataResult ReadData(const CString& strName) override;
  // A file the text gives no usable name is not written.
  Admission AdmitEntry(const CString& strTarget) override;
  // A check value that does not match leaves the decoded file for a look.
  void EntryWritten(const CString& strPath) override;
  CString TargetOf(const CString& strName, BOOL bFlat) override;
  // A chosen-file run into the output folder takes the whole-file run's folder rule,
  // the chosen names counted as the files.
  BOOL ChooseSelectedFolders(short nOpenMode, const CString* pEntryNames, int nEntryCount, BOOL bFlat,
                           const CString& strFolderName, const CString& strWorkFolder) override;
  void CloseArchive() override;
  BOOL IsArchiveOpen() override;

  BOOL OpenInput(const CString& strPath, const char* pszOpenFailed, BOOL bSizeLimit);
  // The pre-scan of nEntries files: the automatic folder is left out for one file
  // alone where the settings say so.
  PrescanResult CountedPrescan(int nEntries);
  int CountEntries();
  void CountProgress();
  void LogHeaderFailure(int nFind);
  void Log(const char* pszPrefix, const CString& strName);

  textfmt::CTextFormat& m_format;
  const TextDecoderTexts& m_texts;

  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  HANDLE m_hMapping = NULL;
  const char* m_pView = NULL;
  ULONGLONG m_nLength = 0;
  CViewPages* m_pPages = NULL;
  const char* m_pCounted = NULL;  // input counted down so far

  int m_nFinds = 0;        // the walk's searches, damaged headers and the last one too
  int m_nAdmitted = 0;     // the entries the run took up
  BOOL m_bRestarted = FALSE;  // a chosen-file run's walk after its size count
  BOOL m_bCrcFailed = FALSE;
};

// A decoder: the run over its format's walk, as the dispatcher calls it.
template <class TFormat>
class CTextReader : public CTextDecoderRun {
public:
  explicit CTextReader(const TextDecoderTexts& texts) : CTextDecoderRun(m_format, texts) {}
  // The run ends while the format it walks is still there.
  ~CTextReader() override { EndRun(); }

private:
  TFormat m_format;
};
