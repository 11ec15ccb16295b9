// The numbers that name what a job runs. They are stored in the INI file and shown,
// so every value is fixed; the classifier, the dispatcher and the command line
// use these names rather than numbers that happen to agree.
#pragma once

#include <type_traits>

// What a reader reads (the kind an archive is listed under). The classifier's
// archive codes and the reader job codes are these plus a base.
enum ArchiveKind : short {
  kArchiveNone = 0,  // not an archive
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

// [Compress] CompressType holds a CompressFormat.
static_assert(kFormatZip == 1 && kFormatLzh == 2 && kFormatCab == 3 && kFormatTgz == 4 && kFormatTbz == 5 &&
                  kFormatTar == 6 && kFormatGzip == 7 && kFormatBzip2 == 8 && kFormatRar == 9 && kFormatGca == 10 &&
                  kFormat7z == 11 && kFormatBase64 == 12 && kFormatUue == 13 && kFormatXxe == 14 && kFormatBinHex == 15,
              "the INI file keeps these numbers");

// What the folder and two-pane compress commands write: the CompressFormats
// without GZ, BZ2 and the text encodings, numbered in their own order.
enum FolderFormat : short {
  kFolderZip = 1,
  kFolderLzh,
  kFolderCab,
  kFolderTgz,
  kFolderTbz,
  kFolderTar,
  kFolderRar,
  kFolderGca,
  kFolder7z,
  kFolderFormatCount = kFolder7z,
};

// [DragAndDrop], [FolderCompress] and [ItemCompress] CompressType hold a FolderFormat.
static_assert(kFolderZip == 1 && kFolderLzh == 2 && kFolderCab == 3 && kFolderTgz == 4 && kFolderTbz == 5 &&
                  kFolderTar == 6 && kFolderRar == 7 && kFolderGca == 8 && kFolder7z == 9,
              "the INI file keeps these numbers");

// The writer of a folder-order number; 0 for a number outside the list.
constexpr CompressFormat FormatOfFolderType(int nType) {
  constexpr CompressFormat kFormats[] = {kFormatZip, kFormatLzh, kFormatCab, kFormatTgz, kFormatTbz,
                                         kFormatTar, kFormatRar, kFormatGca, kFormat7z};
  return nType >= 1 && nType <= kFolderFormatCount ? kFormats[nType - 1] : CompressFormat{};
}

// GZ and BZ2 compress one file each and keep its whole name before their own
// extension; the other writers put theirs in place of the name's.
constexpr bool KeepsWholeName(int nFormat) { return nFormat == kFormatGzip || nFormat == kFormatBzip2; }

// The job codes: a CompressFormat runs its writer; a base plus an ArchiveKind
// runs that kind's reader; the engines have codes of their own.
enum JobCode : short {
  kJobNone = 0,  // no job: the command leaves this one out
  kJobFirstWriter = kFormatZip,
  kJobLastKind = 15,  // the highest CompressFormat and ArchiveKind a job runs
  kJobExtractAllBase = 100,
  kJobExtractSelectedBase = 400,
  kJobOpenInsideBase = 900,
  kJobDivide = 601,
  kJobCrcList = 701,
  kJobCrcCheck = 801,
};

// A job code is made from its format or kind, never from a bare number.
static_assert(!std::is_convertible<int, JobCode>::value && !std::is_convertible<CompressFormat, JobCode>::value &&
                  !std::is_convertible<ArchiveKind, JobCode>::value,
              "job codes come from WriterJob, ExtractAllJob and the like");

constexpr JobCode WriterJob(CompressFormat format) { return static_cast<JobCode>(format); }
constexpr JobCode ExtractAllJob(ArchiveKind kind) { return static_cast<JobCode>(int{kJobExtractAllBase} + kind); }
constexpr JobCode ExtractSelectedJob(ArchiveKind kind) { return static_cast<JobCode>(int{kJobExtractSelectedBase} + kind); }
constexpr JobCode OpenInsideJob(ArchiveKind kind) { return static_cast<JobCode>(int{kJobOpenInsideBase} + kind); }

// Stored and shown: these numbers never change.
static_assert(ExtractAllJob(kArchiveZip) == 101 && ExtractSelectedJob(kArchiveZip) == 401 &&
                  OpenInsideJob(kArchiveZip) == 901 && ExtractAllJob(kArchive7z) == 115 && kJobDivide == 601 &&
                  kJobCrcList == 701 && kJobCrcCheck == 801,
              "job codes never change");
static_assert(WriterJob(kFormatZip) == kJobFirstWriter && WriterJob(kFormatBinHex) == kJobLastKind &&
                  ExtractAllJob(kArchiveSfxCab) < kJobExtractSelectedBase,
              "the writer codes and the reader ranges do not overlap");
