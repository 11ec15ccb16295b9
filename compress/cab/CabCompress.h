// The CAB writer: one cabinet of all names, one per file or one per folder below the
// current folder, made by the cabinet calls of the platform layer (FCI). Files go in
// with LZX (window from LzxLevel), MSZIP or stored, as CabKind says; those of the
// non-compress list stored. A cabinet holds no folder entries, so empty folders are
// passed over.
#pragma once

#include <afx.h>

#include <memory>

#include "WriterRun.h"

struct CompressRequest;

class CCabCompress : public writer::CEntryWriter {
public:
  CCabCompress();
  virtual ~CCabCompress();

  // The FCI compression type the settings ask for: LZX with its window, MSZIP or none.
  static USHORT GetCompressionType(const CabOptions& options);
  // "無圧縮", "MSZIP" or "LZX n", as the progress window shows a type.
  static CString TypeText(USHORT nType);
  // The texts of FCI's error codes.
  static const char* FciErrorText(int nCode);

  // One cabinet being made, as FCI's callbacks see it.
  struct Cabinet;

private:
  // The run's hooks (WriterRun.h): FCI reads each source itself and tells its own
  // failures, with their codes; a cabinet holds no folder entries.
  const writer::WriterFormat& Format() const override;
  BOOL BeginRun(const CompressRequest& request) override;
  ULONGLONG EntryTime(const CString& strPath) override;
  BOOL BeginArchive(const CString& strPath) override;
  writer::EntryOutcome WriteFolder(writer::CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) override;
  writer::EntryOutcome WriteFile(writer::CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) override;
  writer::EntryOutcome EndArchive(writer::CWriterRun& run) override;
  BOOL DiscardArchive() override;

  void EndFci();

  USHORT m_nDefaultType = 0;
  std::unique_ptr<Cabinet> m_pCabinet;
};
