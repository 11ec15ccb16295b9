#include "UnUue.h"

namespace {

const TextDecoderTexts kUueTexts = {
    {"[UUE形式 デコード] ", "[UUE形式 単独デコード] ", "[UUE形式 ファイル内オープン] ", "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    "ファイルオープンエラー。",
    "現バージョンでは2GB以上のUUE形式のデコードには対応していません。",
};

const TextDecoderTexts kXxeTexts = {
    {"[XXE形式 デコード] ", "[XXE形式 単独デコード] ", "[XXE形式 ファイル内オープン] ", "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    "ファイルオープンエラー",
    "現バージョンでは2GB以上のXXE形式のデコードには対応していません。",
};

}  // namespace

CUnUue::CUnUue() : CTextReader(kUueTexts) {}

CUnXxe::CUnXxe() : CTextReader(kXxeTexts) {}
