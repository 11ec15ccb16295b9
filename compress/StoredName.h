// How a writer stores an entry's name. A name reaches the program from the file
// system layer in UTF-8, each character a Windows name cannot hold standing in as
// U+F000 + that character; a name that is not UTF-8 on the disk comes as the disk's
// bytes. Archives hold the real characters, so that every program reads the name
// the file has, except '\' where a format parts its folders with it: there the
// stand-in stays, and the name stays one level.
#pragma once

#include <afx.h>

#include <string>

namespace writer {

enum BackslashRule {
  kBackslashIsCharacter,  // TAR: only '/' parts the levels
  kBackslashSeparates,    // ZIP as Windows programs read it, LZH, CAB
};

// The name with its real characters, in the disk's bytes.
std::string RealName(const CString& strEntryName, BackslashRule rule);

// The name with its real characters in UTF-8, a level that is not UTF-8 on the disk
// read as code page 932; FALSE (and *pName untouched) where a level is neither.
BOOL UnicodeName(const CString& strEntryName, BackslashRule rule, std::string* pName);

enum NameBytes {
  kNameCp932,      // ASCII names among them
  kNameUtf8,
  kNameDiskBytes,  // no text in either
};

// The name as the formats without a UTF-8 flag store it, with its real
// characters: code page 932, UTF-8 where that page cannot hold it, and the disk's
// bytes where the name is no text (UnicodeName fails), as tar itself writes it here.
// *pBytes, where given, says which of them it is.
std::string Cp932Name(const CString& strEntryName, BackslashRule rule, NameBytes* pBytes = nullptr);

}  // namespace writer
