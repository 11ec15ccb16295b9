#include "FilerTestSupport.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>

namespace filertest {
namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}

uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out, directory;
  for (const auto& [name, data] : files) {
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::string common;
    Put16(common, 20);      // version needed
    Put16(common, 0);       // flags
    Put16(common, 0);       // stored
    Put16(common, 0x6000);  // 12:00
    Put16(common, 0x5921);  // 2024-09-01
    Put32(common, crc);
    Put32(common, static_cast<uint32_t>(data.size()));
    Put32(common, static_cast<uint32_t>(data.size()));
    Put16(common, static_cast<uint32_t>(name.size()));
    Put16(common, 0);  // extra
    Put32(out, 0x04034B50);
    out += common + name + data;
    Put32(directory, 0x02014B50);
    Put16(directory, 20);  // made by
    directory += common;
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += name;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(files.size()));
  Put16(out, static_cast<uint32_t>(files.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0);
  return out;
}

std::vector<std::string> ZipEntryNames(const std::string& posixPath) {
  std::vector<std::string> names;
  if (!std::filesystem::is_regular_file(posixPath)) return names;
  const std::string s = bftest::ReadFileBytes(posixPath);
  if (s.size() < 22 || Get32(s, s.size() - 22) != 0x06054B50) return names;
  const size_t end = s.size() - 22;
  const uint32_t count = Get16(s, end + 10);
  size_t at = Get32(s, end + 16);
  for (uint32_t i = 0; i < count && at + 46 <= end && Get32(s, at) == 0x02014B50; ++i) {
    const uint32_t nameLength = Get16(s, at + 28);
    names.push_back(s.substr(at + 46, nameLength));
    at += 46 + nameLength + Get16(s, at + 30) + Get16(s, at + 32);
  }
  return names;
}

std::set<std::string> TreeOf(const std::string& posixFolder) {
  std::set<std::string> names;
  if (!std::filesystem::is_directory(posixFolder)) return names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(posixFolder)) {
    std::string name = std::filesystem::relative(e.path(), posixFolder).generic_string();
    if (e.is_directory()) name += '/';
    names.insert(name);
  }
  return names;
}

}  // namespace filertest
