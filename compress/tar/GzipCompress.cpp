#include "GzipCompress.h"

#include "SingleFileRun.h"

namespace {

const writer::SingleFileFormat kGzipFormat = {
    writer::CStreamOutput::kGzip, "[GZIP形式 ﾌｧｲﾙ単位圧縮] ", ".gz",
    "現バージョンでは2GB以上のGZIP形式ファイルの作成をサポートしていません。",
    "GZIPファイルの作成に失敗しました。"};

}  // namespace

CGzipCompress::CGzipCompress() {}

CGzipCompress::~CGzipCompress() {}

int CGzipCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  writer::CompressEachFileTo(kGzipFormat, pSettings, pNames, nCount, m_pOverwriteAll, m_pSkipAll);
  return 0;
}
