/*
 * Gives the uuencode and xxencode readers their captions and their open and size-limit messages.
 */
#include "UnUue.h"
#include "resource.h"

namespace {

// Unlike the other decoders, a whole-file run that cannot open its file shows the uuencode
// reader's own message.
const TextDecoderTexts kUueTexts = {
    {IDS_UUE_CAPTION_ALL, IDS_UUE_CAPTION_SELECTED, IDS_UUE_CAPTION_OPEN, "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    IDS_UUE_OPEN_FAILED,
    IDS_UUE_SIZE_LIMIT,
};

// Static too: each run keeps only a reference.
const TextDecoderTexts kXxeTexts = {
    {IDS_XXE_CAPTION_ALL, IDS_XXE_CAPTION_SELECTED, IDS_XXE_CAPTION_OPEN, "/\\", TRUE, TRUE, FALSE, FALSE, TRUE},
    IDS_DECODER_OPEN_FAILED,
    IDS_XXE_SIZE_LIMIT,
};

}  // namespace

CUnUue::CUnUue() : CTextReader(kUueTexts) {}

CUnXxe::CUnXxe() : CTextReader(kXxeTexts) {}
