// The files a split leaves behind: the piece names, the restore file's name, the
// trailer after the join program's image and the batch file that joins with
// COPY /B. The main program writes them and the join program reads them, so
// both take every byte from here. Plain code over byte strings: the caller
// hands names already in the code page the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/text.h"

namespace divide {

// What stands beside the pieces to join them again.
enum RestoreKind : int {
  kRestoreProgram = 1,  // a copy of the join program with the trailer after it
  kRestoreBatch = 2,    // a batch file of COPY /B lines
};

// The join program's image inside the main program: resource type "Divide", id 177.
inline const char kJoinResourceType[] = "Divide";
const int kJoinResourceId = 177;

// Bytes of the trailer around its two names and its CRC list.
const size_t kTrailerHeadFixedSize = 4 + 8;  // piece count, source size
const size_t kTrailerTimesSize = 24;         // creation, last access, last write

// Digits of a piece index: 3 up to 1000 pieces, 4 up to 10000, 5 beyond; the
// width comes from the total count, so every piece of a file has the same one.
inline int PieceIndexWidth(int64_t nCount) { return nCount <= 1000 ? 3 : nCount <= 10000 ? 4 : 5; }

// ".000", ".0001"...: the extension of piece nIndex of nCount.
inline std::string PieceExt(int64_t nIndex, int64_t nCount) {
  char text[32];
  std::snprintf(text, sizeof text, ".%0*lld", PieceIndexWidth(nCount), static_cast<long long>(nIndex));
  return text;
}

inline bool EqualsNoCaseAscii(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != d) return false;
  }
  return true;
}

// The restore file of a piece base. A source that already is an .exe (or .bat)
// gets "_exe" (or "_bat") first, so the joined file never lands on its own
// restore file. strSourceExt is the source's extension with its dot.
inline std::string RestoreFileName(const std::string& strPieceBase, const std::string& strSourceExt, int nKind) {
  if (nKind == kRestoreBatch)
    return strPieceBase + (EqualsNoCaseAscii(strSourceExt, ".bat") ? "_bat.bat" : ".bat");
  return strPieceBase + (EqualsNoCaseAscii(strSourceExt, ".exe") ? "_exe.exe" : ".exe");
}

inline void AppendLittleEndian(std::string& out, uint64_t nValue, int nBytes) {
  for (int i = 0; i < nBytes; ++i) out.push_back(static_cast<char>((nValue >> (8 * i)) & 0xFF));
}

inline uint64_t ReadLittleEndian(const unsigned char* p, int nBytes) {
  uint64_t nValue = 0;
  for (int i = nBytes - 1; i >= 0; --i) nValue = (nValue << 8) | p[i];
  return nValue;
}

// The trailer: piece count, source size, source name and piece base (each
// ended by NUL), one CRC-16 per piece, the whole file's CRC-16 and the source's
// three FILETIMEs (zero when they could not be read). Little-endian, unpadded.
struct DivideTrailer {
  int32_t nCount = 0;
  uint64_t nSize = 0;
  std::string strSourceName;
  std::string strPieceBase;
  std::vector<uint16_t> pieceCrcs;
  uint16_t nWholeCrc = 0;
  uint64_t times[3] = {0, 0, 0};  // FILETIME values as 64-bit numbers
};

// The head the split writes before the first piece: count, size and the names.
inline std::string TrailerHead(int32_t nCount, uint64_t nSize, const std::string& strSourceName,
                               const std::string& strPieceBase) {
  std::string out;
  AppendLittleEndian(out, static_cast<uint32_t>(nCount), 4);
  AppendLittleEndian(out, nSize, 8);
  out.append(strSourceName).push_back('\0');
  out.append(strPieceBase).push_back('\0');
  return out;
}

inline std::string Crc16Bytes(uint16_t nCrc) {
  std::string out;
  AppendLittleEndian(out, nCrc, 2);
  return out;
}

inline std::string TimesBytes(const uint64_t times[3]) {
  std::string out;
  for (int i = 0; i < 3; ++i) AppendLittleEndian(out, times[i], 8);
  return out;
}

inline std::string TrailerBytes(const DivideTrailer& t) {
  std::string out = TrailerHead(t.nCount, t.nSize, t.strSourceName, t.strPieceBase);
  for (uint16_t nCrc : t.pieceCrcs) out += Crc16Bytes(nCrc);
  out += Crc16Bytes(t.nWholeCrc);
  out += TimesBytes(t.times);
  return out;
}

// A name (in UTF-8) that stays in the folder it is joined into: not empty, not
// "." or "..", without a folder separator, drive colon or control character.
inline bool IsPlainFileName(const std::string& strName) {
  if (strName.empty() || strName == "." || strName == "..") return false;
  for (unsigned char c : strName)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

// A trailer name as UTF-8: as it is when it is UTF-8, else from code page 932,
// the split's first choice. FALSE when it is neither. Only the decoded text
// tells a folder separator: the second byte of a code page 932 character may
// be 0x5C (十, 表, ソ), which is no '\\'.
inline bool TrailerNameToUtf8(const std::string& strName, std::string* pUtf8) {
  if (bfwin::IsValidUtf8(strName)) {
    *pUtf8 = strName;
    return true;
  }
  return bfwin::Cp932ToUtf8(strName, pUtf8);
}

// Reads a trailer from untrusted bytes: every count and length is checked
// against what is there, so no field is read past the end. FALSE when the bytes
// are no whole trailer: a negative count, a count that does not fit the size
// (more pieces than bytes, or pieces for an empty file), a name without its NUL,
// one that decodes to no plain file name, or fewer bytes than the CRCs and times
// need. The names stay as the trailer holds them. Bytes after the times are not
// looked at.
inline bool ReadDivideTrailer(const unsigned char* p, size_t nLength, DivideTrailer* pTrailer) {
  if (nLength < kTrailerHeadFixedSize) return false;
  DivideTrailer t;
  t.nCount = static_cast<int32_t>(ReadLittleEndian(p, 4));
  t.nSize = ReadLittleEndian(p + 4, 8);
  if (t.nCount < 0 || static_cast<uint64_t>(t.nCount) > t.nSize || (t.nCount == 0) != (t.nSize == 0)) return false;
  size_t nPos = kTrailerHeadFixedSize;
  for (std::string* pName : {&t.strSourceName, &t.strPieceBase}) {
    const void* pEnd = std::memchr(p + nPos, '\0', nLength - nPos);
    if (!pEnd) return false;
    const size_t nNameLength = static_cast<const unsigned char*>(pEnd) - (p + nPos);
    pName->assign(reinterpret_cast<const char*>(p + nPos), nNameLength);
    std::string strUtf8;
    if (!TrailerNameToUtf8(*pName, &strUtf8) || !IsPlainFileName(strUtf8)) return false;
    nPos += nNameLength + 1;
  }
  const size_t nRest = nLength - nPos;
  const uint64_t nNeeded = 2 * static_cast<uint64_t>(t.nCount) + 2 + kTrailerTimesSize;
  if (nRest < nNeeded) return false;
  t.pieceCrcs.resize(t.nCount);
  for (int32_t i = 0; i < t.nCount; ++i, nPos += 2) t.pieceCrcs[i] = static_cast<uint16_t>(ReadLittleEndian(p + nPos, 2));
  t.nWholeCrc = static_cast<uint16_t>(ReadLittleEndian(p + nPos, 2));
  nPos += 2;
  for (int i = 0; i < 3; ++i, nPos += 8) t.times[i] = ReadLittleEndian(p + nPos, 8);
  *pTrailer = t;
  return true;
}

// ---- The batch file ----
//
// cmd.exe reads the batch file line by line and a file name must never become
// a command there. So a name may not hold a line break, another control
// character or a double quote (no Windows name does); in the copy lines every
// name stands in double quotes, where & | < > ^ are plain characters, and a
// '%' is doubled, since variables are expanded inside quotes too; in the echo
// line, where the name stands bare, & | < > ^ ( ) get a caret. A '!' would be
// expanded where delayed expansion is on by default, after the line was split
// into commands: it cannot start a command but could change the target's
// name, so a batch file for such a name first turns delayed expansion off.

inline bool IsBatchWritableName(const std::string& strName) {
  if (strName.empty()) return false;
  for (unsigned char c : strName)
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  return true;
}

inline std::string BatchQuoted(const std::string& strName) {
  std::string out = "\"";
  for (char c : strName) {
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

inline std::string BatchEchoText(const std::string& strName) {
  std::string out;
  for (char c : strName) {
    if (c == '%')
      out += '%';
    else if (std::strchr("&|<>^()", c) && c != '\0')
      out += '^';
    out += c;
  }
  return out;
}

// The whole batch text, CR LF after every line. The fixed texts come in the
// caller's code page: strTitle is "echo BrienFarrow－[結合]" and strJoining
// " を結合中...". FALSE (nothing built) when a name cannot stand in a batch file.
inline bool BuildBatchText(const std::string& strSourceName, const std::vector<std::string>& pieceNames,
                           const std::string& strTitle, const std::string& strJoining, std::string* pText) {
  bool bExclamation = strSourceName.find('!') != std::string::npos;
  if (!IsBatchWritableName(strSourceName)) return false;
  for (const std::string& strPiece : pieceNames) {
    if (!IsBatchWritableName(strPiece)) return false;
    if (strPiece.find('!') != std::string::npos) bExclamation = true;
  }
  std::string text = "@echo off\r\n";
  if (bExclamation) text += "setlocal DisableDelayedExpansion\r\n";
  text += strTitle + "\r\n";
  text += "echo " + BatchEchoText(strSourceName) + strJoining + "\r\n";
  const std::string strTarget = BatchQuoted(strSourceName);
  for (size_t i = 0; i < pieceNames.size(); ++i) {
    text += "copy /b ";
    if (i > 0) text += strTarget + "+";
    text += BatchQuoted(pieceNames[i]) + " " + strTarget + "\r\n";
  }
  *pText = text;
  return true;
}

}  // namespace divide
