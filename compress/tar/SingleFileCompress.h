// What the GZ and BZ2 writers share: each file compressed into a file of its own.
// They are one-entry formats of the writer run (WriterRun.h), in its per-file run
// only; they differ in their stream, their texts and the gzip writer's
// non-compress list.
#pragma once

#include <afx.h>

#include "StreamOutput.h"
#include "WriterRun.h"

class CSingleFileCompress : private writer::CEntryWriter {
public:
  using writer::CEntryWriter::CompressEachFile;

protected:
  explicit CSingleFileCompress(writer::CStreamOutput::Kind kind);

private:
  // The run's hooks: the stream is made when the source is known, since the gzip
  // level depends on the file's name, and ends with the source's time.
  const writer::WriterFormat& Format() const override { return m_format; }
  ULONGLONG EntryTime(const CString& strPath) override { return 0; }
  BOOL BeginArchive(const CString& strPath) override;
  writer::EntryOutcome WriteFolder(writer::CWriterRun& run, const CString& strEntryName, ULONGLONG nTime) override;
  writer::EntryOutcome WriteFile(writer::CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                 int nIndex) override;
  writer::EntryOutcome EndArchive(writer::CWriterRun& run) override;
  BOOL DiscardArchive() override { return m_output.Discard(); }

  const writer::WriterFormat& m_format;
  writer::CStreamOutput::Kind m_kind;
  writer::CStreamOutput m_output;
  CString m_strOutputPath;
  CString m_strSourcePath;
};
