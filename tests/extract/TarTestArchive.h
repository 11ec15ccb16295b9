// Hand-made TAR archives for the readers' tests: header blocks with any field set as
// a test needs, GNU long-name records, pax extended headers, and gzip and bzip2
// wrappings of them, made with the libraries rather than the readers' own code.
#pragma once

#include <bzlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tartest {

struct Entry {
  std::string name;
  std::string data;
  char type = '0';
  unsigned mode = 0644;
  unsigned long long mtime = 1700000000;  // 2023-11-14
  std::string linkname;
  std::string prefix;         // the ustar prefix field
  bool gnuMagic = false;      // "ustar  " instead of POSIX "ustar\0" "00"
  long long sizeField = -1;   // written instead of the data's size when >= 0
  bool badChecksum = false;
};

inline void PutOctal(char* p, size_t width, unsigned long long v) {
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%0*llo", static_cast<int>(width - 1), v);
  std::memcpy(p, digits, width - 1);
}

inline std::string Header(const Entry& e) {
  std::string block(512, '\0');
  char* b = &block[0];
  std::memcpy(b, e.name.data(), std::min<size_t>(e.name.size(), 100));
  PutOctal(b + 100, 8, e.mode);
  PutOctal(b + 108, 8, 1000);
  PutOctal(b + 116, 8, 1000);
  PutOctal(b + 124, 12, e.sizeField >= 0 ? static_cast<unsigned long long>(e.sizeField) : e.data.size());
  PutOctal(b + 136, 12, e.mtime);
  b[156] = e.type;
  std::memcpy(b + 157, e.linkname.data(), std::min<size_t>(e.linkname.size(), 100));
  std::memcpy(b + 257, e.gnuMagic ? "ustar  " : "ustar\0" "00", 8);
  std::memcpy(b + 345, e.prefix.data(), std::min<size_t>(e.prefix.size(), 155));
  unsigned sum = 8 * ' ';
  for (int i = 0; i < 512; ++i)
    if (i < 148 || i >= 156) sum += static_cast<unsigned char>(b[i]);
  if (e.badChecksum) sum += 1;
  std::snprintf(b + 148, 8, "%06o", sum);
  b[155] = ' ';
  return block;
}

inline std::string Padded(const std::string& data) { return data + std::string((512 - data.size() % 512) % 512, '\0'); }

inline std::string Member(const Entry& e) { return Header(e) + Padded(e.data); }

// A GNU long-name ('L') or long-link ('K') record for the entry that follows.
// GNU tar ends the name with a NUL; other writers count only the name's bytes.
inline std::string LongRecord(char type, const std::string& name, bool bEndingNul = true) {
  Entry e;
  e.name = "././@LongLink";
  e.type = type;
  e.data = bEndingNul ? name + '\0' : name;
  e.gnuMagic = true;
  return Member(e);
}

inline std::string PaxRecord(const std::string& key, const std::string& value) {
  const std::string body = " " + key + "=" + value + "\n";
  size_t n = body.size() + 1;
  while (std::to_string(n).size() + body.size() != n) ++n;
  return std::to_string(n) + body;
}

// A pax extended header ('x') of records for the entry that follows.
inline std::string PaxHeader(const std::string& records, char type = 'x') {
  Entry e;
  e.name = "PaxHeaders/x";
  e.type = type;
  e.data = records;
  return Member(e);
}

inline std::string End() { return std::string(1024, '\0'); }

inline std::string MakeTar(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) out += Member(e);
  return out + End();
}

inline std::string Gzip(const std::string& in, const char* storedName = nullptr) {
  z_stream zs = {};
  deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  gz_header head = {};
  head.time = 1700000000;
  head.os = 3;
  if (storedName) head.name = reinterpret_cast<Bytef*>(const_cast<char*>(storedName));
  deflateSetHeader(&zs, &head);
  std::string out(deflateBound(&zs, in.size()) + 64 + (storedName ? std::strlen(storedName) : 0), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

inline std::string Bzip2(const std::string& in, int level = 9) {
  unsigned n = static_cast<unsigned>(in.size() + in.size() / 100 + 700);
  std::string out(n, '\0');
  BZ2_bzBuffToBuffCompress(&out[0], &n, const_cast<char*>(in.data()), static_cast<unsigned>(in.size()), level, 0, 0);
  out.resize(n);
  return out;
}

inline std::string Text(size_t n, unsigned seed = 1) {
  static const char* const words[] = {"tar ", "block ", "header ", "名前 ", "data\n", "pax "};
  std::string s;
  unsigned x = seed;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) % 6];
  }
  return s.substr(0, n);
}

inline std::string Noise(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

}  // namespace tartest
