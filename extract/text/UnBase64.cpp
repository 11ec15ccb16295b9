/*
 * Gives the Base64 reader its captions and its open and size-limit messages.
 */
#include "UnBase64.h"
#include "resource.h"

namespace {

// Static, since the run keeps only a reference to it.
const TextDecoderTexts kBase64Texts = {
    {IDS_BASE64_CAPTION_ALL, IDS_BASE64_CAPTION_SELECTED, IDS_BASE64_CAPTION_OPEN, "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    IDS_DECODER_OPEN_FAILED,
    IDS_BASE64_SIZE_LIMIT,
};

}  // namespace

CUnBase64::CUnBase64() : CTextReader(kBase64Texts) {}
