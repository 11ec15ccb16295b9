#include "UnBinHex.h"

namespace {

const TextDecoderTexts kBinHexTexts = {
    {"[BinHex形式 デコード] ", "[BinHex形式 単独デコード] ", "[BinHex形式 ファイル内オープン] ", "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    "ファイルオープンエラー",
    "現バージョンでは2GB以上のBinHex形式のデコードには対応していません。",
};

}  // namespace

CUnBinHex::CUnBinHex() : CTextReader(kBinHexTexts) {}
