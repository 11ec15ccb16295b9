// File names in MIME headers as mail programs write them: encoded words (RFC 2047)
// in a name, and a Content-Disposition header's file name parameter, plain or in
// the extended form of RFC 2231 with its continuations.
#pragma once

#include <string>

namespace textfmt {

// A file name from a MIME header, its encoded words decoded, as UTF-8. Words in
// ISO-2022-JP, UTF-8, US-ASCII and the parts of ISO 8859, B or Q encoded, are read;
// adjacent words join without the blanks between them. A word in another character
// set, or whose text does not decode to printable characters, stays as written.
std::string DecodeMimeName(const std::string& strRaw);
// ISO-2022-JP bytes as Shift-JIS (code page 932).
std::string JisToSjis(const std::string& strJis);

// The file name among a Content-Disposition header's parameters (the unfolded
// text behind the disposition type), as UTF-8: "filename*", else the continued
// "filename*0", "filename*1"..., else "filename". False when there is none.
bool FileNameParameter(const std::string& strParameters, std::string* pName);

// A plain parameter of a header's value ("boundary", "charset", "start"), its name
// compared without regard to case, unquoted and as written; empty when there is none.
std::string ParameterValue(const std::string& strParameters, const std::string& strName);

}  // namespace textfmt
