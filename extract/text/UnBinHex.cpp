/*
 * Gives the BinHex reader its captions and its open and size-limit messages.
 */
#include "UnBinHex.h"
#include "resource.h"

namespace {

// Static: the run holds only a reference to it.
const TextDecoderTexts kBinHexTexts = {
    {IDS_BINHEX_CAPTION_ALL, IDS_BINHEX_CAPTION_SELECTED, IDS_BINHEX_CAPTION_OPEN, "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    IDS_DECODER_OPEN_FAILED,
    IDS_BINHEX_SIZE_LIMIT,
};

}  // namespace

CUnBinHex::CUnBinHex() : CTextReader(kBinHexTexts) {}
