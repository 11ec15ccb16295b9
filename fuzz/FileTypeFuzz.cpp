// The file-type classifier and the MP3 reader on arbitrary bytes, written to a
// file under a name the first byte picks (the extension steers the chain into
// the MP3 probe, the executable scan, the picture tests). Every entry point
// must answer without reading outside what it read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <afx.h>

#include "FileType.h"
#include "Mp3Info.h"

namespace {

std::string FuzzFile(uint8_t selector) {
  static const char* const kNames[] = {"a.bin", "a.mp3", "a.exe", "a.scr", "a.tga", "a.wbmp", "a.ppm", "a.pgx"};
  char folder[MAX_PATH];
  if (!GetTempPath(MAX_PATH, folder)) abort();
  return std::string(folder) + "filetype_fuzz_" + kNames[selector % 8];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = FuzzFile(data[0]);
  HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) abort();
  DWORD written = 0;
  if (!WriteFile(h, data + 1, static_cast<DWORD>(size - 1), &written, NULL) || written != size - 1) abort();
  CloseHandle(h);

  // A small head count as well as the usual one, so that tests meet the end
  // of the head as often as the end of the file.
  const int count = (data[0] & 0x80) ? 100 * 1024 : static_cast<int>(size / 2);
  CFileType type;
  const int code = type.Identify(path.c_str(), count);
  if (code != 0 && (code < 101 || code > 1212)) abort();
  const int selection = type.IdentifyForSelection(path.c_str(), count);
  const int archive = type.IdentifyArchive(path.c_str(), count);
  if (archive != 0 && (archive < 101 || archive > 115)) abort();
  if (selection != 0 && selection != 1007 && (selection < 101 || selection > 118)) abort();
  type.KindFromExtension(path.c_str(), count);
  CMp3Info info(path.c_str());
  if (info.m_nFrames < 0 || info.m_nDuration < 0 || info.m_nBitrate < 0) abort();
  DeleteFile(path.c_str());
  return 0;
}
