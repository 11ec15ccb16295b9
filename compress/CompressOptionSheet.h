// The compression option sheet "圧縮 ｵﾌﾟｼｮﾝ" of the compress dialogs' option
// button: on OK it stores the pages' values, writes [CompressOption] and
// [CompressOption2] at once, whatever the calling dialog does afterwards, and has
// the caller rebuild its format list, whose 7z entry follows the 7z mode.
#pragma once

#include <afx.h>

class CCompressFormatOwner {
public:
  // Takes the selected type, renames the archive for it and refills the list.
  virtual void RebuildFormatList() = 0;

protected:
  ~CCompressFormatOwner() = default;
};

// IDOK or IDCANCEL (-1 when the sheet could not be made); pOwner may be NULL.
// bTextEncodePage adds the page of the text encoders, whose formats only the file
// compress dialog offers; [TextEncodeOption] is then written last.
INT_PTR ShowCompressOptionSheet(CCompressFormatOwner* pOwner, BOOL bTextEncodePage = FALSE);
