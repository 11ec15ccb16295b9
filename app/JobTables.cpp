// The program's job tables: which reader, writer or engine runs for each job code.
#include "ProgramParts.h"

#include "JobCodes.h"
#include "JobDispatch.h"
#include "../compress/cab/CabCompress.h"
#include "../compress/external/ExternalCompress.h"
#include "../compress/gca/GcaCompress.h"
#include "../compress/lzh/LzhCompress.h"
#include "../compress/text/Base64Encoder.h"
#include "../compress/text/BinHexEncoder.h"
#include "../compress/text/UueEncoder.h"
#include "../compress/tar/BZip2Compress.h"
#include "../compress/tar/GzipCompress.h"
#include "../compress/tar/TarCompress.h"
#include "../compress/zip/ZipCompress.h"
#include "../extract/cab/UnCab.h"
#include "../extract/gca/UnGca.h"
#include "../extract/lzh/UnLzh.h"
#include "../extract/rar/UnRar.h"
#include "../extract/sevenzip/Un7z.h"
#include "../extract/tar/UnBz2.h"
#include "../extract/tar/UnGzip.h"
#include "../extract/tar/UnTar.h"
#include "../extract/tar/UnTbz.h"
#include "../extract/tar/UnTgz.h"
#include "../extract/text/UnBase64.h"
#include "../extract/text/UnBinHex.h"
#include "../extract/text/UnUue.h"
#include "../extract/zip/UnZip.h"
#include "../split/CrcList.h"
#include "../split/DivideFile.h"
#include "../tools/MemoryRelease.h"

using namespace JobDispatch;

namespace {

// The writer of each CompressFormat, one line each, for example
//   case kFormatZip: return &RunWriter<CZipCompress, kRuleArchive>;
JobLine FindWriter(int nFormat) {
  // Picks the writer for a CompressFormat as a RunWriter instantiation whose second argument is
  // the rule it runs under: Gzip and Bzip2 take kRuleEachFile, Gca its own kRuleGca, the four text
  // encoders kRuleTextEncoder and every other listed format kRuleArchive. An unlisted format
  // yields NULL rather than a writer.
  switch (nFormat) {
    case kFormatZip: return &RunWriter<CZipCompress, kRuleArchive>;
    case kFormatLzh: return &RunWriter<CLzhCompress, kRuleArchive>;
    case kFormatCab: return &RunWriter<CCabCompress, kRuleArchive>;
    case kFormatTgz: return &RunWriter<CTgzCompress, kRuleArchive>;
    case kFormatTbz: return &RunWriter<CTbzCompress, kRuleArchive>;
    case kFormatTar: return &RunWriter<CTarCompress, kRuleArchive>;
    case kFormatGzip: return &RunWriter<CGzipCompress, kRuleEachFile>;
    case kFormatGca: return &RunWriter<CGcaCompress, kRuleGca>;
    case kFormatBzip2: return &RunWriter<CBZip2Compress, kRuleEachFile>;
    case kFormatRar: return &RunWriter<CRarCompress, kRuleArchive>;
    case kFormat7z: return &RunWriter<C7zCompress, kRuleArchive>;
    case kFormatBase64: return &RunWriter<CBase64Encoder, kRuleTextEncoder>;
    case kFormatUue: return &RunWriter<CUueEncoder, kRuleTextEncoder>;
    case kFormatXxe: return &RunWriter<CXxeEncoder, kRuleTextEncoder>;
    case kFormatBinHex: return &RunWriter<CBinHexEncoder, kRuleTextEncoder>;
    default:
      return NULL;
  }
}

// The reader of each ArchiveKind, which serves the whole-archive, selected-entry
// and open-inside jobs and the listing alike, one line each, for example
//   case kArchiveZip: return &RunReader<CUnZip>;
ReaderLine FindReader(int nKind) {
  // One RunReader instantiation per ArchiveKind, with no rule argument; the same function pointer
  // serves every reading job of that kind, and an unlisted kind yields NULL.
  switch (nKind) {
    case kArchiveZip: return &RunReader<CUnZip>;
    case kArchiveLzh: return &RunReader<CUnLzh>;
    case kArchiveGca: return &RunReader<CUnGca>;
    case kArchiveCab: return &RunReader<CUnCab>;
    case kArchiveRar: return &RunReader<CUnRar>;
    case kArchive7z: return &RunReader<CUn7z>;
    case kArchiveBzip2: return &RunReader<CUnBz2>;
    case kArchiveGzip: return &RunReader<CUnGzip>;
    case kArchiveTar: return &RunReader<CUnTar>;
    case kArchiveTbz: return &RunReader<CUnTbz>;
    case kArchiveTgz: return &RunReader<CUnTgz>;
    case kArchiveBase64: return &RunReader<CUnBase64>;
    case kArchiveUue: return &RunReader<CUnUue>;
    case kArchiveXxe: return &RunReader<CUnXxe>;
    case kArchiveBinHex: return &RunReader<CUnBinHex>;
    default:
      return NULL;
  }
}

// Divide and the CRC lists, one line each, for example
//   case kJobDivide: return &RunEngine<CDivideFile, &CArchiveJob::m_divide, &CDivideFile::Divide>;
JobLine FindEngine(int nJobCode) {
  // Each engine is a RunEngine bound to a member of CArchiveJob and a method of it. kJobCrcList
  // and kJobCrcCheck share the one m_crcList member and differ only in calling CalcList or
  // CheckList; any other job code yields NULL.
  switch (nJobCode) {
    case kJobDivide: return &RunEngine<CDivideFile, &CArchiveJob::m_divide, &CDivideFile::Divide>;
    case kJobCrcList: return &RunEngine<CCrcList, &CArchiveJob::m_crcList, &CCrcList::CalcList>;
    case kJobCrcCheck: return &RunEngine<CCrcList, &CArchiveJob::m_crcList, &CCrcList::CheckList>;
    default:
      return NULL;
  }
}

// The memory release engine.
JobLine FindMemoryRelease() { return &RunMemoryRelease<CMemoryRelease>; }

}  // namespace

// Hands the four lookup functions to JobDispatch as one table; InstallProgramParts calls this
// before the main window is installed.
void InstallJobTables() {
  // A function-local static lives for the whole program, so the table stays valid whether
  // SetTables keeps its address or a copy.
  static const JobTables kTables = {&FindWriter, &FindReader, &FindEngine, &FindMemoryRelease};
  SetTables(kTables);
}
