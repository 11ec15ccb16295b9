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
// The same for another parameter: "name" of a Content-Type header.
bool NamedParameter(const std::string& strParameters, const std::string& strKey, std::string* pName);

// What the headers of one MIME part say about it, in whatever order they come:
// mailers put Content-Type, Content-Disposition and Content-Transfer-Encoding as
// they please, and many name a file in Content-Type's "name" alone.
class CMimePartHeaders {
public:
  // One header, unfolded, its field name included ("Content-Type: ..."); headers
  // this does not read are passed over.
  void Add(const std::string& strHeader);
  // Whether the part is a file: named in either header, or an attachment without a
  // usable name (found with an empty name, so that its reader can tell it was not
  // written). An inline part without a name is the message's own text, a part of
  // another disposition is not a file, and a multipart one holds the parts.
  bool IsFile() const;
  // The name: Content-Disposition's "filename", else Content-Type's "name".
  const std::string& Name() const { return m_bFileName ? m_strFileName : m_strTypeName; }
  bool HasName() const { return m_bFileName || m_bTypeName; }
  bool IsBase64() const { return m_bBase64; }

private:
  bool m_bDisposition = false;
  bool m_bFileDisposition = false;  // attachment or inline
  bool m_bAttachment = false;
  bool m_bContainer = false;        // multipart or message
  bool m_bBase64 = false;
  bool m_bFileName = false;
  bool m_bTypeName = false;
  std::string m_strFileName;
  std::string m_strTypeName;
};

// Whether a header of those CMimePartHeaders reads starts at p (a line's start).
bool IsPartHeaderName(const char* p, const char* pEnd);

// Whether the text holds a part in Base64 that names its file, its headers in any
// order (the content test of Base64 texts); one walk over the lines.
bool HasBase64FilePart(const char* p, const char* pEnd);

// A plain parameter of a header's value ("boundary", "charset", "start"), its name
// compared without regard to case, unquoted and as written; empty when there is none.
std::string ParameterValue(const std::string& strParameters, const std::string& strName);

}  // namespace textfmt
