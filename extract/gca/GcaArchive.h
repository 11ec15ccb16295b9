// The GCA reader library's facade: set the archive, the destination and the
// credential, read the entry table (parsed on first use) and extract every entry or
// one. Events that need the caller's word (an existing file, a failed check) go to
// the notification callback, whose answer decides; progress goes to the progress
// callback. Everything runs on the caller's thread.
#pragma once

#include <afx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GcaArchiveImpl;

class GcaArchive {
public:
  // Answers 0 to stop the extraction at once (what was written stays).
  using ProgressCallback = std::function<int(uint64_t nPosition, uint64_t nTotal)>;
  using NotifyCallback = std::function<int(uint32_t nCode, const CString& strText)>;

  GcaArchive();
  ~GcaArchive();
  GcaArchive(const GcaArchive&) = delete;
  GcaArchive& operator=(const GcaArchive&) = delete;

  // The archive start behind a self-extractor's stub; 0 when there is none.
  static uint64_t FindEmbeddedArchive(LPCTSTR lpszPath);
  // The key text of a key file: its SHA-1 in 40 lower-case hex digits.
  static BOOL KeyFileDigest(LPCTSTR lpszPath, CString& strDigest);
  // Whether the file holds a GCA head at its archive start (no credential needed).
  static BOOL IsGcaArchive(LPCTSTR lpszPath);

  BOOL AllocBuffers();
  void FreeBuffers();
  void SetArchivePath(LPCTSTR lpszPath);
  void SetOutputFolder(LPCTSTR lpszFolder);
  void SetUsePassword(BOOL bUse);
  void SetPassword(const CString& strPassword);
  void SetStartOffset(uint64_t nOffset);
  // The key text of archives made without a password; the format's own by default.
  void SetBuiltInKeyText(const CString& strKey);
  void SetProgressCallback(ProgressCallback callback);
  void SetNotifyCallback(NotifyCallback callback);

  int GetArchiveType();  // 0 normal, 1 solid
  // Whether the last parse failed for want of the right credential (a refused notice
  // of a needed or a wrong key); any other failed parse is a damaged header.
  BOOL HeaderNeedsKey();
  BOOL HeaderDamaged();
  int GetEntryCount();
  CString GetEntryName(int nIndex);  // the program's text, '\\' between levels
  ULONGLONG GetEntryPackedSize(int nIndex);
  ULONGLONG GetEntrySize(int nIndex);
  DWORD GetEntryAttributes(int nIndex);
  FILETIME GetEntryTime(int nIndex);

  BOOL ExtractAll();
  BOOL ExtractOne(int nIndex);
  // Entry nIndex decoded into memory, for data files kept inside an archive. The
  // buffer grows with the data, never ahead of it to the size the record claims;
  // entries of 4 GB or more are refused. FALSE when the data is damaged or its
  // check fails (each told through the notification callback first).
  BOOL ExtractToMemory(int nIndex, std::vector<uint8_t>& buffer);

  // Entry by entry, for a reader run that makes the files itself: decodes entry
  // nIndex's data into write (which answers false when it cannot take it). A solid
  // archive's stream goes on from the entry read last, decoding the entries between,
  // and starts again for an entry before it; so entries are best read in order.
  enum ReadResult { kReadDone, kReadCrcFailed, kReadDamaged, kReadWriteFailed, kReadStopped };
  using WriteCallback = std::function<bool(const uint8_t* pData, size_t nBytes)>;
  ReadResult ReadEntry(int nIndex, const WriteCallback& write);

private:
  std::unique_ptr<GcaArchiveImpl> m_pImpl;
};
