// The TAR reader: lists and extracts a TAR archive front to back by its headers.
// Its subclasses read the same archive inside a gzip or bzip2 stream; every
// archive operation is this class's and reads through the input operations.
#pragma once

#include <afx.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ArchiveJob.h"
#include "../ExtractRun.h"
#include "TarListing.h"

class CDecodeStream;
class IArchiveListSink;
class CTarWalk;
struct TarEntry;

class CUnTar : public CExtractRun {
public:
  CUnTar();
  virtual ~CUnTar();

  // The walk of ListEntries over one archive; FALSE when it cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, TarListing& listing);
  // How many times the last run read the archive from its start: a compressed
  // archive is decoded once however its entries lie.
  int GetArchivePasses() const { return m_nPasses; }
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

protected:
  enum Kind : short { kKindTar = 1, kKindTbz = 2, kKindTgz = 3 };
  explicit CUnTar(Kind nKind);

  // The input: the archive file, or the stream decoding it.
  virtual BOOL OpenInput(LPCTSTR lpszPath);
  size_t ReadInput(unsigned char* pBuffer, size_t nLength);
  // Passes over bytes of a plain archive by its position; FALSE where it ends first.
  BOOL SkipInput(ULONGLONG nBytes);
  // Counts the input read so far down on the progress.
  void CountInput();
  void CloseInput();
  // Where the input stands, for the progress.
  virtual ULONGLONG PackedPosition();
  // The field 1115 text of a listing.
  virtual CString InfoText() { return ""; }

  short m_nKind;
  int m_nPasses = 0;
  std::unique_ptr<CDecodeStream> m_pStream;
  BOOL m_bForRun;  // the input serves an extraction run, not a listing

private:
  // The run's hooks.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  // The walk passes over what is left of an entry's data by itself.
  void SkipData(BOOL) override {}
  DataResult ReadData(const CString& strName) override;
  // Symbolic links, devices and sparse files whose map does not hold are not made.
  Admission AdmitEntry(const CString& strTarget) override;
  // Hard links get their time, and files their read-only attribute, after closing.
  void EntryWritten(const CString& strPath) override;
  // The walk's end, and the check value of a compressed archive, tell of damage.
  void WalkEnded(BOOL bWholeRun) override;
  // ".tar.gz" and ".tar.bz2" count as one extension.
  CString FolderNameOf(const CString& strArchiveName) override;
  void CloseArchive() override;
  // The header's fields that admitting the entry and finishing its file look at.
  std::unique_ptr<KeptEntry> KeepEntry() override;
  void RestoreEntry(const KeptEntry* pKept) override;

  // The run reads the pre-scan's kept bytes instead of decoding them again, and
  // then, with bThenStream, the stream on from where the pre-scan stopped.
  void ReadKept(BOOL bThenStream);
  void EndKept();

  std::unique_ptr<CTarWalk> m_pWalk;  // over the input as it is now opened
  std::unique_ptr<TarEntry> m_pEntry;  // the current entry
  int m_nStep;                        // how the walk's last step ended
  ULONGLONG m_nLastPos;  // input position last counted down
  unsigned char* m_pBuffer;

  // What the pre-scan decoded of a compressed archive, while it stays within a bound.
  std::vector<unsigned char> m_kept;
  BOOL m_bKeeping;            // the pre-scan adds what it reads
  BOOL m_bWindowFull;         // the pre-scan stopped at the bound
  BOOL m_bFromKept;           // the run reads m_kept instead of the input
  BOOL m_bKeptThenStream;     // and then the stream
  size_t m_nKeptPos;          // the run's position in m_kept
  ULONGLONG m_nKeptPacked;    // the compressed bytes m_kept came from, for the progress
  int m_nStreamEnd;  // how the decoded stream ended, when the run reads m_kept
};
