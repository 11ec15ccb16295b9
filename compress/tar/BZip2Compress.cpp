#include "BZip2Compress.h"

#include "SingleFileRun.h"

namespace {

const writer::SingleFileFormat kBzip2Format = {
    writer::CStreamOutput::kBzip2, "[BZIP2形式 ﾌｧｲﾙ単位圧縮] ", ".bz2",
    "現バージョンでは2GB以上のBZIP2形式ファイルの作成をサポートしていません。",
    "BZIP2ファイルの作成に失敗しました。"};

}  // namespace

CBZip2Compress::CBZip2Compress() {}

CBZip2Compress::~CBZip2Compress() {}

int CBZip2Compress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  writer::CompressEachFileTo(kBzip2Format, pSettings, pNames, nCount, m_pOverwriteAll, m_pSkipAll);
  return 0;
}
