// A whole MIME message read into its parts (RFC 2045/2046): the headers that
// say what each part is and where it belongs, and each part's body with its
// transfer encoding undone. Multipart bodies are walked into their leaves, so
// that a saved web page (multipart/related, perhaps inside multipart/alternative)
// gives its page and everything the page names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace textfmt {

struct MimePart {
  std::string strMediaType;    // "text/html", lower-cased; "text/plain" when the part names none
  std::string strContentType;  // the whole Content-Type value, unfolded (its parameters)
  std::string strLocation;     // Content-Location, blanks taken off
  std::string strId;           // Content-ID without its angle brackets
  std::string body;            // the bytes, base64 or quoted-printable decoded
};

struct MimeMessage {
  std::string strContentType;  // the message's own Content-Type value
  std::string strLocation;     // the message's Content-Location or Snapshot-Content-Location
  std::vector<MimePart> parts; // the leaves, in the order they stand
};

// No message that people save needs more; a message past them is read as far
// as they go.
constexpr size_t kMaxMimeParts = 4096;
constexpr int kMaxMimeDepth = 8;

// Reads the message; false when the text has no header block at all (then
// nothing is in *pMessage). Damage never stops the reading: a part without
// its closing boundary runs to the end of the text, a base64 body stops at
// its padding, a part nested too deep is left out.
bool ReadMimeMessage(std::string_view text, MimeMessage* pMessage);

// Quoted-printable text decoded: "=XX" gives its byte, '=' at a line's end joins
// the lines, blanks before a line end go; anything else stays as written.
std::string DecodeQuotedPrintable(std::string_view text);

}  // namespace textfmt
