// The text of the binary view: an address column, sixteen bytes a line in
// hexadecimal and a character column in which a Shift-JIS (CP932) pair that
// lies within one line is shown as its character.
#pragma once

#include <afx.h>

// The two heading lines alone: what the view shows when nothing could be read.
CString DumpHeading();
// The heading followed by one line for every sixteen bytes and a last, padded
// line for the rest. Lines end with "\r\n".
CString BuildDumpText(const BYTE* pData, int nCount);
