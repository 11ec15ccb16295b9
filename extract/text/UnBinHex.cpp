#include "UnBinHex.h"

namespace {

const TextDecoderTexts kBinHexTexts = {
    "ファイルオープンエラー",
    "現バージョンでは2GB以上のBinHex形式のデコードには対応していません。",
    "[BinHex形式 デコード] ",
    "[BinHex形式 単独デコード] ",
    "[BinHex形式 ファイル内オープン] ",
};

}  // namespace

CUnBinHex::CUnBinHex() : CTextReader(kBinHexTexts) {}
