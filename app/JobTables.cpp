// The program's job tables: which reader, writer or engine runs for each job code.
#include "ProgramParts.h"

#include "JobDispatch.h"
#include "../compress/lzh/LzhCompress.h"
#include "../compress/text/Base64Encoder.h"
#include "../compress/text/BinHexEncoder.h"
#include "../compress/text/UueEncoder.h"
#include "../compress/tar/BZip2Compress.h"
#include "../compress/tar/GzipCompress.h"
#include "../compress/tar/TarCompress.h"
#include "../compress/zip/ZipCompress.h"
#include "../extract/lzh/UnLzh.h"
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

using namespace JobDispatch;

namespace {

enum : short {
  kSplitCode = 601,
  kCrcListCode = 701,
  kCrcCheckCode = 801,
};

// The writer of each CompressFormat, one line each, for example
//   case 1: return &RunWriter<CZipCompress, kRuleArchive>;
JobLine FindWriter(int nFormat) {
  switch (nFormat) {
    case 1: return &RunWriter<CZipCompress, kRuleArchive>;
    case 2: return &RunWriter<CLzhCompress, kRuleArchive>;
    case 4: return &RunWriter<CTgzCompress, kRuleArchive>;
    case 5: return &RunWriter<CTbzCompress, kRuleArchive>;
    case 6: return &RunWriter<CTarCompress, kRuleArchive>;
    case 7: return &RunWriter<CGzipCompress, kRuleEachFile>;
    case 8: return &RunWriter<CBZip2Compress, kRuleEachFile>;
    case 12: return &RunWriter<CBase64Encoder, kRuleTextEncoder>;
    case 13: return &RunWriter<CUueEncoder, kRuleTextEncoder>;
    case 14: return &RunWriter<CXxeEncoder, kRuleTextEncoder>;
    case 15: return &RunWriter<CBinHexEncoder, kRuleTextEncoder>;
    default:
      return NULL;
  }
}

// The reader of each ArchiveListKind, which serves the whole-archive, chosen-entry
// and open-inside jobs and the listing alike, one line each, for example
//   case 1: return &RunReader<CUnZip, kFlagsAllThree>;
ReaderLine FindReader(int nKind) {
  switch (nKind) {
    case 1: return &RunReader<CUnZip, kFlagsAllThree>;
    case 2: return &RunReader<CUnLzh, kFlagsAllThree>;
    case 6: return &RunReader<CUnBz2, kFlagsAllThree>;
    case 7: return &RunReader<CUnGzip, kFlagsAllThree>;
    case 8: return &RunReader<CUnTar, kFlagsAllThree>;
    case 9: return &RunReader<CUnTbz, kFlagsAllThree>;
    case 10: return &RunReader<CUnTgz, kFlagsAllThree>;
    case 11: return &RunReader<CUnBase64, kFlagsAllThree>;
    case 12: return &RunReader<CUnUue, kFlagsAllThree>;
    case 13: return &RunReader<CUnXxe, kFlagsAllThree>;
    case 14: return &RunReader<CUnBinHex, kFlagsAllThree>;
    default:
      return NULL;
  }
}

// Split and the CRC lists, one line each, for example
//   case kSplitCode: return &RunEngine<CDivideFile, &CDivideFile::Divide>;
JobLine FindEngine(int nJobCode) {
  switch (nJobCode) {
    case kSplitCode: return &RunEngine<CDivideFile, &CDivideFile::Divide>;
    case kCrcListCode: return &RunEngine<CCrcList, &CCrcList::CalcList>;
    case kCrcCheckCode: return &RunEngine<CCrcList, &CCrcList::CheckList>;
    default:
      return NULL;
  }
}

// The memory release engine, for example
//   return &RunMemoryRelease<CMemoryRelease>;
JobLine FindMemoryRelease() { return NULL; }

}  // namespace

void InstallJobTables() {
  static const JobTables kTables = {&FindWriter, &FindReader, &FindEngine, &FindMemoryRelease};
  SetTables(kTables);
}
