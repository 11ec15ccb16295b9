/*
 * Maps each Error value to a fixed English message; the texts are string literals, so the returned
 * pointer stays valid and is never freed.
 */
#include "RarError.h"

namespace rar {

const char* ErrorText(Error e) {
  switch (e) {
  case Error::kOk: return "no error";
  case Error::kEndOfArchive: return "end of archive";
  case Error::kNotRar: return "not a RAR archive";
  case Error::kDamagedHeader: return "damaged header";
  case Error::kDamagedData: return "damaged packed data";
  case Error::kChecksumMismatch: return "checksum mismatch";
  case Error::kWrongPassword: return "wrong password";
  case Error::kNoPassword: return "no password given";
  case Error::kMissingVolume: return "missing volume";
  case Error::kUnsupportedMethod: return "unsupported compression method";
  case Error::kUnsupportedEncryption: return "unsupported encryption";
  case Error::kUnknownFilter: return "unknown RAR 3 filter code";
  case Error::kDictionaryTooLarge: return "dictionary too large";
  case Error::kReadError: return "read error";
  case Error::kWriteError: return "write error";
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to Error,
  // because every named value returns inside the switch.
  return "unknown error";
}

}  // namespace rar
