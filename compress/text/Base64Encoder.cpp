// The MIME form writes one message: a single file is the message's body, several
// are the parts of a multipart/mixed message whose boundary is the message's
// identifier.
#include "Base64Encoder.h"

#include <afxwin.h>

#include "text/SixBitLines.h"
#include "TextEncodeRun.h"
#include "resource.h"

namespace {

const textenc::RunTexts kTexts = {
    ".b64",
    IDS_BASE64_WRITER_CAPTION_ALL,
    IDS_BASE64_WRITER_CAPTION_EACH_FILE,
    IDS_BASE64_WRITER_TOO_LARGE_ALL,
    IDS_BASE64_WRITER_TOO_LARGE_EACH_FILE,
    IDS_BASE64_WRITER_CREATE_FAILED,
    IDS_BASE64_WRITER_CREATE_FAILED,
    IDS_TEXTENC_CANNOT_OPEN_ALL,
    IDS_TEXTENC_CANNOT_OPEN_EACH_FILE,
    0,
};

// Copies exactly GetLength bytes, so embedded NULs survive.
std::string Bytes(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

bool IsSjisLead(BYTE c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsSjisTrail(BYTE c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The JIS X 0208 code of a Shift-JIS pair, 0 for a pair outside it.
unsigned SjisPairToJis(BYTE c1, BYTE c2) {
  // Traced: 0x81 0x40 gives j1 = 0x22, then 0x21 since 0x40 < 0x9F, and j2 = 0x21, so 0x2121. Also
  // 0x88 0x9F gives j1 = 0x30 and j2 = 0x21, so 0x3021.
  unsigned j1 = (c1 - (c1 < 0xA0 ? 0x70u : 0xB0u)) * 2;
  unsigned j2;
  if (c2 < 0x9F) {
    --j1;
    j2 = c2 - (c2 >= 0x7F ? 0x20u : 0x1Fu);
  } else {
    j2 = c2 - 0x7Eu;
  }
  return j1 >= 0x21 && j1 <= 0x7E && j2 >= 0x21 && j2 <= 0x7E ? j1 << 8 | j2 : 0;
}

}  // namespace

// Adapts the encoder to textenc::CSectionCodec. StartOutput runs once per output, then Begin,
// Encode and End run for each file in it.
class CBase64Encoder::Codec : public textenc::CSectionCodec {
public:
  explicit Codec(CBase64Encoder& encoder) : m_encoder(encoder) {}

  void StartOutput(BOOL bMultipart) override {
    // Resetting the flag lets each new output get its own message header and identifier.
    m_encoder.m_bMultipart = bMultipart ? 1 : 0;
    m_encoder.m_bMessageHeaderWritten = 0;
  }
  void Begin(const std::string& strNameBytes, const CString& strPlainName, ULONGLONG, std::string& out) override {
    out += m_encoder.WriteHeader(strNameBytes, strPlainName);
    // Restarting the line splitter makes each file's Base64 start on a fresh line of
    // m_nLineLength.
    m_lines.Restart(m_encoder.m_nLineLength);
  }
  void Encode(const BYTE* pData, size_t nLength, std::string& out) override { m_lines.Encode(pData, nLength, out); }
  void End(std::string& out) override {
    m_lines.Finish(out);
    out += m_encoder.FinishFile();
  }

private:
  CBase64Encoder& m_encoder;
  CSixBitLines m_lines;
};

CBase64Encoder::CBase64Encoder() : m_pCodec(new Codec(*this)) {}

CBase64Encoder::~CBase64Encoder() {}

void CBase64Encoder::LoadOptions(const TextEncodeOptions& options) {
  // Any form value other than kFormMime falls back to begin-base64.
  m_nForm = options.nBase64Header == kFormMime ? kFormMime : kFormBeginBase64;
  m_bJisName = options.bBase64Jis;
  m_nFileMode = options.nBase64Attribution;
  // The page keeps the length to 1-1024; an INI file edited by hand may not.
  m_nLineLength =
      options.nBase64LineLength >= 1 && options.nBase64LineLength <= 1024 ? options.nBase64LineLength : 76;
}

void CBase64Encoder::NewMessageId() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  DWORD nRandom = 0;
  if (!RtlGenRandom(&nRandom, sizeof nRandom)) nRandom = ::GetTickCount();
  // Eighteen characters: year, month and day, '1' when the hour is before 12 and '0' otherwise,
  // hour, minute, and five digits of the random value (the tick count when RtlGenRandom fails).
  m_strMessageId.Format("%04u%02u%02u%c%02u%02u%05lu", now.wYear, now.wMonth, now.wDay, now.wHour < 12 ? '1' : '0',
                        now.wHour, now.wMinute, static_cast<unsigned long>(nRandom % 100000));
}

std::string CBase64Encoder::WriteHeader(const std::string& strNameBytes, const CString& strPlainName) {
  std::string header;
  // begin-base64 needs no MIME headers, just the mode and name bytes.
  if (m_nForm == kFormBeginBase64) {
    CString strMode;
    strMode.Format("%d", m_nFileMode);
    return "begin-base64 " + Bytes(strMode) + " " + strNameBytes + "\r\n";
  }
  const std::string strDisplay = m_bJisName ? Bytes(MakeEncodedWord(strPlainName)) : strNameBytes;
  // In a single-part message the flag is never set, which is harmless because each such output
  // starts with StartOutput. In multipart the message header and first boundary come once, and
  // later files add only their part headers.
  if (!m_bMessageHeaderWritten) {
    NewMessageId();
    const std::string strId = Bytes(m_strMessageId);
    header += "Message-ID: " + strId + "\r\nMIME-Version: 1.0\r\nContent-Description: \"Base64 encode of " +
              strDisplay + " by BrineFarrow\"\r\n";
    if (m_bMultipart) {
      header += "Content-Type: multipart/mixed; boundary=\"" + strId + "\"\r\n\r\n--" + strId + "\r\n";
      m_bMessageHeaderWritten = 1;
    }
  }
  header += "Content-Type: " + Bytes(GetMimeType(strPlainName)) + "; name=\"" + strDisplay +
            "\"\r\nContent-Transfer-Encoding: Base64\r\nContent-Disposition: attachment; filename=\"" + strDisplay +
            "\"\r\n\r\n";
  return header;
}

// Each multipart part is followed by a boundary line that opens the next part.
std::string CBase64Encoder::FinishFile() {
  if (m_nForm == kFormBeginBase64) return "====\r\n";
  if (m_bMultipart) return "\r\n--" + Bytes(m_strMessageId) + "\r\n";
  return std::string();
}

std::string CBase64Encoder::SjisToJis(const std::string& sjis) {
  std::string jis;
  bool bDouble = false;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const BYTE c = static_cast<BYTE>(sjis[i]);
    // A lead byte at the end, or one followed by a non-trail byte, is copied as a single byte.
    const unsigned code =
        i + 1 < sjis.size() && IsSjisLead(c) && IsSjisTrail(static_cast<BYTE>(sjis[i + 1]))
            ? SjisPairToJis(c, static_cast<BYTE>(sjis[i + 1]))
            : 0;
    if (code) {
      if (!bDouble) jis += "\x1b$B";
      bDouble = true;
      jis += static_cast<char>(code >> 8);
      jis += static_cast<char>(code & 0xFF);
      ++i;
    } else {
      if (bDouble) jis += "\x1b(J";
      bDouble = false;
      jis += static_cast<char>(c);
    }
  }
  if (bDouble) jis += "\x1b(J";
  return jis;
}

CString CBase64Encoder::MakeEncodedWord(const CString& strName) {
  const std::string utf8 = Bytes(strName);
  std::string sjis;
  // If the conversion to code page 932 fails, bJis is false and the UTF-8 word is used.
  bool bJis = bfwin::Utf8ToCp932(utf8, &sjis);
  // A pair outside JIS X 0208 (the vendor extensions of code page 932) has no
  // ISO-2022-JP form.
  for (size_t i = 0; bJis && i < sjis.size(); ++i) {
    const BYTE c = static_cast<BYTE>(sjis[i]);
    if (!IsSjisLead(c)) continue;
    // A lead byte with no following byte also rules out ISO-2022-JP.
    bJis = i + 1 < sjis.size() && SjisPairToJis(c, static_cast<BYTE>(sjis[i + 1])) != 0;
    ++i;
  }
  const std::string word = bJis ? "=?ISO-2022-JP?B?" + CSixBitLines::Plain(SjisToJis(sjis)) + "?="
                                : "=?UTF-8?B?" + CSixBitLines::Plain(utf8) + "?=";
  return CString(word.data(), static_cast<int>(word.size()));
}

// Options are reloaded on every run, so settings changed between runs take effect.
int CBase64Encoder::CompressAll(const CompressRequest& request, CRunContext& context) {
  LoadOptions(request.options.text);
  return textenc::EncodeAll(*m_pCodec, kTexts, request, context);
}

int CBase64Encoder::CompressEachFile(const CompressRequest& request, CRunContext& context) {
  LoadOptions(request.options.text);
  return textenc::EncodeEachFile(*m_pCodec, kTexts, request, context);
}
