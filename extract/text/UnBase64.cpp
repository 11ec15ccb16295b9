#include "UnBase64.h"

namespace {

const TextDecoderTexts kBase64Texts = {
    {"[Base64形式 デコード] ", "[Base64ファイル 単独デコード] ", "[Base64ファイル内オープン] ", "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    "ファイルオープンエラー",
    "現バージョンでは2GB以上のBase64形式のデコードには対応していません。",
};

}  // namespace

CUnBase64::CUnBase64() : CTextReader(kBase64Texts) {}
