#include "HexDump.h"

#include <string>

#include "win/text.h"

namespace {

bool IsLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(BYTE b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The character column of one line of n bytes. A pair takes two columns on
// screen, as its two bytes do in the hexadecimal part; a pair CP932 has no
// character for shows as two dots.
void AppendCharacters(std::string& out, const BYTE* p, int n) {
  for (int j = 0; j < n;) {
    const BYTE b = p[j];
    if (IsLeadByte(b) && j + 1 < n && IsTrailByte(p[j + 1])) {
      std::string ch;
      const char pair[2] = {static_cast<char>(b), static_cast<char>(p[j + 1])};
      if (bfwin::Cp932ToUtf8(std::string_view(pair, 2), &ch) && !ch.empty())
        out += ch;
      else
        out += "..";
      j += 2;
      continue;
    }
    out += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    j++;
  }
}

void AppendLine(std::string& out, int nLine, const BYTE* p, int n) {
  static const char kHex[] = "0123456789ABCDEF";
  char address[16];
  snprintf(address, sizeof address, "%07X0", static_cast<unsigned>(nLine));
  out += address;
  for (int j = 0; j < 16; j++) {
    if (j < n) {
      out += ' ';
      out += kHex[p[j] >> 4];
      out += kHex[p[j] & 15];
    } else {
      out += "   ";
    }
  }
  out += ' ';
  AppendCharacters(out, p, n);
  out.append(16 - n, ' ');
  out += "\r\n";
}

}  // namespace

CString DumpHeading() {
  return "ADDRESS  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF\r\n"
         "-------- ----------------------------------------------- ----------------\r\n";
}

CString BuildDumpText(const BYTE* pData, int nCount) {
  std::string out(static_cast<LPCTSTR>(DumpHeading()));
  out.reserve(out.size() + static_cast<size_t>(nCount / 16 + 1) * 80);
  for (int i = 0; i * 16 < nCount; i++) {
    const int n = nCount - i * 16 < 16 ? nCount - i * 16 : 16;
    AppendLine(out, i, pData + i * 16, n);
  }
  return CString(out.c_str());
}
