/*
 * Builds the fixed list of GCA fixture archives. Each fixture pairs the same entry Tree with a
 * different ArchiveOptions, and some add a password or key file. Words and Binary fill entries
 * from seeded linear congruential generators, so every run yields the same bytes. This lets a
 * writer and a reader build identical archives independently.
 */
#include "GcaFixtureSet.h"

#include "gca/GcaChecksums.h"

namespace gcatest {

namespace {

// Draws words until n bytes are reached, then truncates, so the last word may be cut mid-way; the
// same seed always gives the same text.
Bytes Words(size_t n, unsigned seed) {
  static const char* const words[] = {"archive ", "block ", "sort ", "the ", "of ", "range ", "coder\r\n", "LZP "};
  Bytes out;
  uint32_t x = seed;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const std::string w = words[(x >> 16) % 8];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(n);
  return out;
}

// Each byte is the top 8 bits of the generator state after one step, giving incompressible-looking
// data.
Bytes Binary(size_t n, unsigned seed) {
  Bytes out(n);
  uint32_t x = seed;
  for (auto& b : out) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

Entry File(const std::string& name, Bytes data) {
  Entry e;
  e.name = name;
  e.data = std::move(data);
  return e;
}

Entry Folder(const std::string& name) {
  Entry e;
  e.name = name;
  e.bFolder = true;
  return e;
}

std::vector<Entry> Tree() {
  return {File("readme.txt", Words(3000, 1)),
          Folder("docs"),
          File("docs\\guide.txt", Words(7000, 2)),
          File("docs\\\x95\x5C.txt", Words(500, 3)),  // a CP932 name whose trail byte is '\\'
          File("bin\\data.bin", Binary(2500, 4)),
          File("empty.txt", Bytes())};
}

}  // namespace

Bytes KeyFileBytes() { return Words(300, 9); }
// The hex digest of the key file is used as the archive password of keyfile.gca, so unlocking with
// the key file and typing this text must give the same keystream.
std::string KeyFileDigest() {
  const Bytes key = KeyFileBytes();
  GcaSha1 sha;
  sha.Update(key.data(), key.size());
  sha.Final();
  return sha.HexDigest();
}

std::vector<Fixture> FixtureSet() {
  std::vector<Fixture> set;
  // The returned reference lets a caller set password or keyFile on the new fixture; it is valid
  // only until the next push_back.
  auto add = [&](const std::string& file, std::vector<Entry> entries, ArchiveOptions options) -> Fixture& {
    set.push_back(Fixture{file, std::move(entries), options, "", ""});
    return set.back();
  };
  ArchiveOptions o;
  add("normal.gca", Tree(), o);

  o = ArchiveOptions();
  o.form = kGca1;
  // The file data totals 3000+7000+500+2500 = 13000 bytes, so the solid stream is cut into blocks
  // of 4096, 4096, 4096 and 712.
  o.blocks.nBlockSize = 4096;  // blocks that hold the end of one entry and the start of the next
  add("solid.gca", Tree(), o);

  o = ArchiveOptions();
  o.bDataCoded = false;
  add("stored.gca", Tree(), o);

  o = ArchiveOptions();
  // The coded header is wrapped in stored GCF0 blocks, and bPointerHead puts the header after the
  // data behind a GCAX pointer.
  o.blocks.kind = kStored;
  o.bPointerHead = true;
  o.bHeaderCoded = true;
  add("pointer.gca", Tree(), o);

  o = ArchiveOptions();
  o.blocks.kind = kCodedParams;
  o.blocks.nParams = 0x91225655u;
  o.form = kGca3;
  o.bHeaderCoded = true;
  add("gca3.gca", Tree(), o);

  o = ArchiveOptions();
  o.form = kGca3;
  o.bSolid = true;
  o.bHeaderEnciphered = true;
  o.bDataEnciphered = true;
  // 13000 bytes of solid data give four 3000-byte blocks and one of 1000.
  o.blocks.nBlockSize = 3000;
  add("gca3-solid.gca", Tree(), o);

  o = ArchiveOptions();
  o.bDataEnciphered = true;
  // With no strPassword the writer enciphers with its built-in key text, so no dialog is needed.
  add("default-key.gca", Tree(), o);

  o = ArchiveOptions();
  o.form = kGca1;
  o.bHeaderEnciphered = true;
  o.bDataEnciphered = true;
  o.strPassword = "secret";
  add("password.gca", Tree(), o).password = "secret";

  o = ArchiveOptions();
  o.bHeaderEnciphered = true;
  o.bHeaderCoded = true;
  o.bDataEnciphered = true;
  // The key file's digest is the password that enciphers both header and data.
  o.strPassword = KeyFileDigest();
  add("keyfile.gca", Tree(), o).keyFile = "keyfile.key";

  o = ArchiveOptions();
  o.sfxStub = Bytes{'M', 'Z'};
  Bytes stub = Binary(1500, 11);
  stub[0] = 'M';
  stub[1] = 'Z';
  // A false "GCAS" in the stub, whose CRC does not hold.
  const char fake[] = "GCAS\x1C\0\0\0";
  // The fake block sits at offset 100 of the stub, ahead of the real one that the writer appends,
  // and its length word 0x1C equals the 28 the writer puts in a real GCAS block.
  std::copy(fake, fake + 8, stub.begin() + 100);
  o.sfxStub = stub;
  add("sfx.exe", Tree(), o);

  o = ArchiveOptions();
  std::vector<Entry> bad = Tree();
  // Flips only the stored CRC of readme.txt; its data and every other entry stay intact.
  bad[0].bBadCrc = true;
  add("bad-crc.gca", bad, o);
  return set;
}

}  // namespace gcatest
