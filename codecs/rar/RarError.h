// What a RAR walk or decode can end with. The reader above shows each kind with a
// message of its own, so a damaged header, a checksum that differs, a wrong password
// and a missing volume are never folded into one another.
#pragma once

namespace rar {

enum class Error {
  kOk = 0,
  kEndOfArchive,         // no further entry: not a failure
  kNotRar,               // no RAR signature where one was looked for
  kDamagedHeader,        // a header fails its CRC or runs past its bounds
  kDamagedData,          // packed data the decoder cannot follow (bad tables, distances, short data)
  kChecksumMismatch,     // decoded data whose CRC-32 or BLAKE2sp differs from the stored one
  kWrongPassword,        // the password check fails, or an encrypted entry without one fails its checksum
  kNoPassword,           // a password was needed and none was given
  kMissingVolume,        // the next volume was needed and none was given
  kUnsupportedMethod,    // an unpack version or method this decoder does not know
  kUnsupportedEncryption,
  kUnknownFilter,        // RAR 3 filter code that is not one of the standard filters
  kDictionaryTooLarge,   // more window than the decoder is willing to set aside
  kReadError,
  kWriteError,           // the sink took fewer bytes than it was given
};

// A short English description, for logs and test messages.
const char* ErrorText(Error e);

// Thrown by the decoders and header readers and caught only by the archive walker,
// which turns it into a result: every check deep in a decoder can end the entry
// without threading a status through each loop.
struct Exception {
  explicit Exception(Error e) : m_error(e) {}
  Error m_error;
};

[[noreturn]] inline void Fail(Error e) { throw Exception(e); }
[[noreturn]] inline void FailData() { throw Exception(Error::kDamagedData); }
[[noreturn]] inline void FailHeader() { throw Exception(Error::kDamagedHeader); }

}  // namespace rar
