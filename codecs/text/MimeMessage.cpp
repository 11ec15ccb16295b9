#include "MimeMessage.h"

#include <algorithm>
#include <utility>

#include "Base64Format.h"
#include "ByteSink.h"
#include "MimeNames.h"

namespace textfmt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trimmed(std::string_view s) {
  size_t from = 0, to = s.size();
  while (from < to && (IsBlank(s[from]) || s[from] == '\r' || s[from] == '\n')) ++from;
  while (to > from && (IsBlank(s[to - 1]) || s[to - 1] == '\r' || s[to - 1] == '\n')) --to;
  return std::string(s.substr(from, to - from));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line of the text from at: its content and where the next one starts.
struct Line {
  std::string_view content;
  size_t next;
};

Line LineAt(std::string_view text, size_t at) {
  const size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return {text.substr(at), text.size()};
  size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {text.substr(at, end - at), next};
}

// A header block: each header's name, lower-cased, and its value unfolded.
struct Headers {
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string* Find(const char* pszName) const {
    for (const auto& field : fields)
      if (field.first == pszName) return &field.second;
    return nullptr;
  }
  std::string Get(const char* pszName) const {
    const std::string* p = Find(pszName);
    return p != nullptr ? *p : std::string();
  }
};

// The header block at the text's start, and where the body begins (behind the
// empty line; the text's end when there is none). False when the first line is
// no header.
bool ReadHeaders(std::string_view text, Headers* pHeaders, size_t* pBody) {
  size_t at = 0;
  bool bFirst = true;
  while (at < text.size()) {
    const Line line = LineAt(text, at);
    if (line.content.empty()) {
      *pBody = line.next;
      return !bFirst;
    }
    if (IsBlank(line.content[0])) {
      // A folded header goes on: the line break goes, the blanks stay.
      if (!pHeaders->fields.empty()) pHeaders->fields.back().second.append(line.content);
    } else {
      const size_t colon = line.content.find(':');
      if (colon == std::string_view::npos || colon == 0) {
        if (bFirst) return false;
      } else {
        pHeaders->fields.emplace_back(Lowered(std::string(line.content.substr(0, colon))),
                                      std::string(line.content.substr(colon + 1)));
      }
    }
    bFirst = false;
    at = line.next;
  }
  *pBody = text.size();
  return !bFirst;
}

class CStringSink : public CByteSink {
public:
  explicit CStringSink(std::string& out) : m_out(out) {}
  size_t Write(const void* pData, size_t nBytes) override {
    m_out.append(static_cast<const char*>(pData), nBytes);
    return nBytes;
  }

private:
  std::string& m_out;
};

std::string DecodedBody(const std::string& strEncoding, std::string_view body) {
  const std::string encoding = Lowered(Trimmed(strEncoding));
  if (encoding == "base64") {
    std::string bytes;
    CStringSink sink(bytes);
    CBase64Format walk;
    walk.SetView(body.data(), body.data() + body.size());
    walk.Decode(sink);
    return bytes;
  }
  if (encoding == "quoted-printable") return DecodeQuotedPrintable(body);
  return std::string(body);
}

class CMessageReader {
public:
  explicit CMessageReader(MimeMessage* pMessage) : m_message(*pMessage) {}

  // One entity: its headers, then its leaves.
  void ReadEntity(const Headers& headers, std::string_view body, int depth) {
    const std::string strType = headers.Get("content-type");
    std::string strMedia = Lowered(Trimmed(std::string_view(strType).substr(0, strType.find(';'))));
    if (strMedia.empty()) strMedia = "text/plain";
    if (strMedia.compare(0, 10, "multipart/") == 0) {
      const std::string strBoundary = ParameterValue(strType, "boundary");
      // A boundary is at most 70 characters: a longer one is no message's.
      if (!strBoundary.empty() && strBoundary.size() <= 200) {
        if (depth < kMaxMimeDepth) ReadMultipart(strBoundary, body, depth + 1);
        return;
      }
    }
    if (m_message.parts.size() >= kMaxMimeParts) return;
    MimePart part;
    part.strMediaType = strMedia;
    part.strContentType = Trimmed(strType);
    for (char c : headers.Get("content-location"))
      if (!IsBlank(c)) part.strLocation += c;
    part.strId = Trimmed(headers.Get("content-id"));
    if (part.strId.size() >= 2 && part.strId.front() == '<' && part.strId.back() == '>')
      part.strId = part.strId.substr(1, part.strId.size() - 2);
    part.body = DecodedBody(headers.Get("content-transfer-encoding"), body);
    m_message.parts.push_back(std::move(part));
  }

private:
  // The parts between the boundary's delimiter lines; a part whose closing
  // delimiter is missing runs to the text's end.
  void ReadMultipart(const std::string& strBoundary, std::string_view body, int depth) {
    const std::string delimiter = "--" + strBoundary;
    size_t at = FindDelimiter(body, delimiter, 0);
    while (at != std::string_view::npos && m_message.parts.size() < kMaxMimeParts) {
      const size_t after = at + delimiter.size();
      if (body.compare(after, 2, "--") == 0) return;  // the closing delimiter
      const size_t start = LineAt(body, after).next;
      const size_t nextAt = FindDelimiter(body, delimiter, start);
      size_t end = nextAt == std::string_view::npos ? body.size() : nextAt;
      // The line break before a delimiter belongs to it.
      if (nextAt != std::string_view::npos && end > start && body[end - 1] == '\n') --end;
      if (nextAt != std::string_view::npos && end > start && body[end - 1] == '\r') --end;
      const std::string_view partText = body.substr(start, end > start ? end - start : 0);
      Headers headers;
      size_t bodyAt = 0;
      // A part that begins with an empty line has no headers: plain text.
      if (ReadHeaders(partText, &headers, &bodyAt) || (!partText.empty() && LineAt(partText, 0).content.empty()))
        ReadEntity(headers, partText.substr(std::min(bodyAt, partText.size())), depth);
      at = nextAt;
    }
  }

  // A delimiter line at or after from: the delimiter at a line's start, and
  // behind it "--" or nothing but blanks ("--b1" does not end in "--b10").
  static size_t FindDelimiter(std::string_view body, const std::string& delimiter, size_t from) {
    for (size_t at = body.find(delimiter, from); at != std::string_view::npos; at = body.find(delimiter, at + 1)) {
      if (at != 0 && body[at - 1] != '\n' && body[at - 1] != '\r') continue;
      size_t after = at + delimiter.size();
      if (body.compare(after, 2, "--") == 0) return at;
      while (after < body.size() && IsBlank(body[after])) ++after;
      if (after == body.size() || body[after] == '\r' || body[after] == '\n') return at;
    }
    return std::string_view::npos;
  }

  MimeMessage& m_message;
};

}  // namespace

bool ReadMimeMessage(std::string_view text, MimeMessage* pMessage) {
  *pMessage = MimeMessage();
  Headers headers;
  size_t body = 0;
  if (!ReadHeaders(text, &headers, &body)) return false;
  pMessage->strContentType = Trimmed(headers.Get("content-type"));
  // Chromium names the saved page's address in a header of its own.
  pMessage->strLocation = Trimmed(headers.Get("snapshot-content-location"));
  if (pMessage->strLocation.empty()) pMessage->strLocation = Trimmed(headers.Get("content-location"));
  CMessageReader(pMessage).ReadEntity(headers, text.substr(body), 0);
  return true;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const Line line = LineAt(text, at);
    std::string_view content = line.content;
    while (!content.empty() && IsBlank(content.back())) content.remove_suffix(1);
    const bool bSoftBreak = !content.empty() && content.back() == '=';
    if (bSoftBreak) content.remove_suffix(1);
    for (size_t i = 0; i < content.size(); ++i) {
      if (content[i] == '=' && i + 2 < content.size() && HexValue(content[i + 1]) >= 0 &&
          HexValue(content[i + 2]) >= 0) {
        out += static_cast<char>(HexValue(content[i + 1]) << 4 | HexValue(content[i + 2]));
        i += 2;
      } else {
        out += content[i];
      }
    }
    // The line break itself, as written, unless the line was joined to the next.
    if (!bSoftBreak) out.append(text.substr(at + line.content.size(), line.next - at - line.content.size()));
    at = line.next;
  }
  return out;
}

}  // namespace textfmt
