// The archive walker: RAR 1.5-4.x and RAR 5 archives, self-extracting ones included,
// over one volume after another. It gives the entries one by one, as the RAR
// library's header calls do, and decodes an entry's data into a sink, checking its
// size and CRC-32 or BLAKE2sp at the end. Passwords and further volumes come from
// the caller's callbacks, so that the reader above can show its dialogs.
//
// Typical use:
//   CArchive a(callbacks);
//   if (a.Open(volume, name) != Error::kOk) ...
//   while (a.ReadHeader(entry) == Error::kOk) a.Extract(sink) or a.Skip();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../ByteSink.h"
#include "RarEntry.h"
#include "RarError.h"
#include "RarVolume.h"

namespace rar {

class CArchive {
public:
  // kList passes over entries without decoding them; kExtract decodes the entries of
  // a solid archive that are skipped, as the later ones need them.
  enum class Mode { kList, kExtract };

  explicit CArchive(CCallbacks& callbacks);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  // The most window a RAR 5 entry may ask for (1 GB unless set lower): a larger
  // dictionary is refused with Error::kDictionaryTooLarge rather than allocated.
  void SetMaxDictionary(uint64_t nBytes);

  // Finds the signature (within the first 2 MB, past a self-extracting stub) and reads
  // the main header. strName is the volume's name, from which further volumes' names
  // are made.
  Error Open(std::unique_ptr<CVolume> pVolume, const std::string& strName, Mode nMode = Mode::kExtract);
  const ArchiveInfo& Info() const;

  // The next entry, or Error::kEndOfArchive. Moves past the entry before when it was
  // neither extracted nor skipped. After Error::kWrongPassword or kNoPassword for
  // encrypted headers, a further call asks for the password again.
  Error ReadHeader(Entry& entry);
  // The current entry's data into sink. Folders and links without data give nothing.
  // After Error::kWrongPassword or kNoPassword the entry may be tried again, unless it
  // belongs to a solid stream or spans volumes.
  Error Extract(CByteSink& sink);
  // Decodes and checks the current entry, writing nothing.
  Error Test();
  // Moves past the current entry.
  Error Skip();

private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};

}  // namespace rar
