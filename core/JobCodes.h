// The numbers that name what a job runs. They are stored in the INI file and shown,
// so every value is fixed; the classifier, the dispatcher and the command line
// use these names rather than numbers that happen to agree.
#pragma once

// What a reader reads (the kind an archive is listed under). The classifier's
// archive codes and the reader job codes are these plus a base.
enum ArchiveKind : short {
  kArchiveZip = 1,
  kArchiveLzh,
  kArchiveCab,
  kArchiveRar,
  kArchiveGca,
  kArchiveBzip2,
  kArchiveGzip,
  kArchiveTar,
  kArchiveTbz,
  kArchiveTgz,
  kArchiveBase64,
  kArchiveUue,
  kArchiveXxe,
  kArchiveBinHex,
  kArchive7z,
  // Self-extracting archives: identified, but read as the plain archive.
  kArchiveSfxZip,
  kArchiveSfxLzh,
  kArchiveSfxCab,
};

// What a writer writes; also the job code that runs the writer.
enum CompressFormat : short {
  kFormatZip = 1,
  kFormatLzh,
  kFormatCab,
  kFormatTgz,
  kFormatTbz,
  kFormatTar,
  kFormatGzip,
  kFormatBzip2,
  kFormatRar,
  kFormatGca,
  kFormat7z,
  kFormatBase64,
  kFormatUue,
  kFormatXxe,
  kFormatBinHex,
};

// The job codes: a CompressFormat runs its writer; a base plus an ArchiveKind
// runs that kind's reader; the engines have codes of their own.
enum JobCode : short {
  kJobFirstWriter = kFormatZip,
  kJobLastKind = 15,  // the highest CompressFormat and ArchiveKind a job runs
  kJobExtractAllBase = 100,
  kJobExtractSelectedBase = 400,
  kJobOpenInsideBase = 900,
  kJobSplit = 601,
  kJobCrcList = 701,
  kJobCrcCheck = 801,
};

constexpr short ExtractAllJob(ArchiveKind kind) { return static_cast<short>(int{kJobExtractAllBase} + kind); }
constexpr short ExtractSelectedJob(ArchiveKind kind) { return static_cast<short>(int{kJobExtractSelectedBase} + kind); }
constexpr short OpenInsideJob(ArchiveKind kind) { return static_cast<short>(int{kJobOpenInsideBase} + kind); }
