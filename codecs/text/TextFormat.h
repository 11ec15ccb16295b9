// What the text decoders (Base64/MIME, UUE, XXE, BinHex) share below the reader
// frame: a walk over a text held in memory that finds the encoded files one after
// another and decodes each into a sink. The walks know nothing of files, windows or
// settings, so each can be tested and fuzzed over a plain string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteSink.h"

namespace textfmt {

enum FindResult {
  kFound,             // an encoded file starts at the cursor; Name() tells its name
  kNoMore,            // the walk is over
  kHeaderCrcError,    // a header was found but its check failed; the walk is over
  kHeaderTruncated,   // the input ends inside a header; the walk is over
  kHeaderDamaged,     // an encoded file is there whose header could not be read: it is
                      // passed over, and the walk goes on behind it
};

enum DataEnd {
  kDataComplete,
  kDataTruncated,     // the input ended before the encoded file did
  kDataCrcError,      // every byte came, but the stored check does not match
  kDataStopped,       // the sink refused a piece
};

// Told as a walk leaves input behind it, so that whoever holds the input in a mapped
// view can let those pages go. Only a hint: a walk may read there again (a second
// pass after Rewind, a look at the character before), which must still work.
class CViewWatcher {
public:
  virtual void Passed(const char* p) = 0;
  // Copies nLength bytes of the view from nOffset without mapping them in; fewer
  // (0) where it cannot, and the search then reads the view itself.
  virtual size_t CopyOut(uint64_t nOffset, char* pBuffer, size_t nLength) { return 0; }

protected:
  ~CViewWatcher() = default;
};

// One format's walk. The cursor only moves forward: FindNext leaves it at the start
// of the found file's data, Decode behind it.
class CTextFormat {
public:
  virtual ~CTextFormat() = default;

  void SetView(const char* pBase, const char* pEnd) {
    m_pBase = m_pCursor = m_pPassed = pBase;
    m_pEnd = pEnd;
    m_nAheadLength = 0;
    m_bCopyFailed = false;
    ForgetLookAhead();
    OnNewView();
    OnRewind();
  }
  void Rewind() {
    m_pCursor = m_pPassed = m_pBase;
    m_nAheadLength = 0;
    OnRewind();
  }
  void SetWatcher(CViewWatcher* pWatcher) { m_pWatcher = pWatcher; }
  // While on, header searches read copies of the text through the watcher instead
  // of the view: a walk that only counts the files would otherwise map the whole
  // text in, and the decoding walk after it, the pages behind it let go, would
  // fault it all in again.
  void SetSearchByCopy(bool bOn) { m_bSearchByCopy = bOn; }
  const char* Cursor() const { return m_pCursor; }
  const char* Base() const { return m_pBase; }

  virtual FindResult FindNext() = 0;
  virtual DataEnd Decode(CByteSink& sink) = 0;
  // The decoded size of the found file, for the listing; the cursor stays.
  virtual uint64_t DecodedSize() = 0;
  // How many input characters decoding the found file reads, for the progress.
  virtual uint64_t DataSpan() = 0;
  // The kinds of file met so far, as the listing's information panel names them.
  virtual std::string KindsFound() const { return std::string(); }

  // The found file's name, converted to the program's UTF-8.
  const std::string& Name() const { return m_strName; }
  // The name as stored holds a NUL: Name() ends before it, and the file written
  // under it would be another than the one named.
  bool NameHasNul() const { return m_bNameHasNul; }

protected:
  virtual void OnRewind() {}
  // What was learnt about the text before SetView no longer holds.
  virtual void OnNewView() {}

  // Tells the watcher, every few MiB of the walk, that the input before p is done.
  void Passed(const char* p) {
    if (p < m_pPassed) {
      m_pPassed = p;  // a search ran ahead of the cursor; the walk goes on from here
    } else if (m_pWatcher && p - m_pPassed >= kPassStep) {
      m_pPassed = p;
      m_pWatcher->Passed(p);
    }
  }
  // text::Find (or FindNoCase) from pFrom to the end of the input, in steps that
  // tell the watcher how far the search has come. A pattern the walk named to
  // SetLookAhead is answered from one pass that looks for all of them.
  const char* FindAhead(const char* pFrom, const char* pszPattern, bool bNoCase = false);
  // The patterns a walk looks ahead for. Each search for one of them alone would read
  // the rest of the text again (a mail larger than memory from the disk, once per
  // pattern); one pass finds them all and remembers where.
  struct LookAheadPattern {
    const char* pszPattern;
    bool bNoCase;
  };
  void SetLookAhead(const std::vector<LookAheadPattern>& patterns);
  // The same over the copies ReadAhead reads; where a copy falls short, *ppFrom is
  // where the view search goes on.
  const char* FindInCopies(const char** ppFrom, const char* pszPattern, bool bNoCase);

  // A stretch of the text from p on for a walk to read: a copy read through the
  // watcher, whose pages the kernel streams far faster than the walk can fault the
  // view's in, or the view itself without one or once a read fell short. *ppEnd gets its end and *pbLast
  // whether that is the end of the text; the walk reads only whole lines ending
  // before *ppEnd unless *pbLast. A copy still holding nLead bytes from p is reused.
  const char* ReadAhead(const char* p, size_t nLead, const char** ppEnd, bool* pbLast);
  // FindAhead for one pattern alone.
  const char* FindAlone(const char* pFrom, const char* pszPattern, bool bNoCase);
  // The joint pass from m_pJointTo over one more stretch, every look-ahead hit in it kept.
  void ScanJointly();
  void ForgetLookAhead();
  // Where a place in what ReadAhead gave lies in the view.
  const char* InView(const char* pAhead) const {
    return m_bAheadIsCopy ? m_pBase + m_nAheadAt + (pAhead - m_ahead.data()) : pAhead;
  }

  const char* m_pBase = nullptr;
  const char* m_pEnd = nullptr;
  const char* m_pCursor = nullptr;
  std::string m_strName;
  bool m_bNameHasNul = false;

private:
  static constexpr ptrdiff_t kPassStep = 4 << 20;
  CViewWatcher* m_pWatcher = nullptr;
  const char* m_pPassed = nullptr;
  bool m_bSearchByCopy = false;
  // Big enough that a read's cost is spread thin, small enough to stay in the cache.
  static constexpr size_t kCopyPiece = 256 << 10;
  // The text copied for ReadAhead, from m_nAheadAt.
  std::vector<char> m_ahead;
  uint64_t m_nAheadAt = 0;
  size_t m_nAheadLength = 0;
  bool m_bAheadIsCopy = false;  // what ReadAhead last gave
  bool m_bCopyFailed = false;
  // What the joint pass found: every hit of a pattern starting in [m_pJointFrom,
  // m_pJointTo), or up to pCappedTo once a pattern has had too many to keep (a text
  // of nothing but it); that one is searched alone from there on.
  struct LookAhead {
    LookAheadPattern pattern;
    size_t nLength;
    std::vector<const char*> hits;
    const char* pCappedTo;
  };
  static constexpr size_t kMaxHitsKept = 1 << 14;
  std::vector<LookAhead> m_lookAhead;
  const char* m_pJointFrom = nullptr;
  const char* m_pJointTo = nullptr;
};

// Pieces the walks share.
namespace text {

// The first occurrence of a pattern in [pFrom, pEnd), or NULL.
const char* Find(const char* pFrom, const char* pEnd, const char* pszPattern);
// The same without regard to ASCII case.
const char* FindNoCase(const char* pFrom, const char* pEnd, const char* pszPattern);
bool IsLineStart(const char* pBase, const char* p);
// The twelve bits of every pair of characters of a six-bit alphabet (values: -1
// outside it), kBadPair where either is outside: data is decoded two characters a
// look-up. Indexed by the two characters read as one number, the first the low byte.
const uint16_t kBadPair = 0x8000;
std::vector<uint16_t> PairValues(const signed char* values);
// The first of the two characters in [p, pEnd), or pEnd.
const char* FindEither(const char* p, const char* pEnd, char a, char b);
// The end of the line that holds p (its CR or LF, or pEnd).
inline const char* LineEnd(const char* p, const char* pEnd) { return FindEither(p, pEnd, '\r', '\n'); }
// Behind one line end (CR LF, CR or LF) at p.
const char* SkipLineEnd(const char* p, const char* pEnd);
// The name of a "begin" line: behind the keyword, a blank, the octal mode and a
// blank, to the line end without trailing blanks. False when the line is not such a
// header.
bool ParseBeginLine(const char* pAfterKeyword, const char* pLineEnd, std::string& strName);

// Remembers where searches over the rest of the input found their header, so that a
// walk looking for two kinds of header does not scan the whole input again per file,
// nor a second walk over the same view (counting the files, then decoding them): a
// search from one place found the first header at or after any place up to its hit
// (up to the end, when it found none).
class CSearchCache {
public:
  template <class TFind>
  const char* Get(const char* pCursor, TFind find) {
    for (const Search& s : m_searches)
      if (pCursor >= s.pFrom && (!s.pHit || s.pHit >= pCursor)) return s.pHit;
    const Search s = {pCursor, find(pCursor)};
    if (m_searches.size() == kKept) m_searches.erase(m_searches.begin());
    m_searches.push_back(s);
    return s.pHit;
  }
  void Reset() { m_searches.clear(); }

private:
  struct Search {
    const char* pFrom;
    const char* pHit;
  };
  // A few are enough for a file's two walks; an input of many files drops the oldest.
  static const size_t kKept = 8;
  std::vector<Search> m_searches;
};

// Collects decoded bytes and hands them to a sink in pieces.
class COutBuffer {
public:
  explicit COutBuffer(CByteSink& sink) : m_sink(sink), m_buffer(new unsigned char[kSize]) {}
  bool Put(unsigned char c) {
    m_buffer[m_nFill++] = c;
    return m_nFill < kSize || Flush();
  }
  // Room for n bytes (at most the buffer's size) at the returned place, which
  // Commit then counts; NULL when the sink refused what was waiting.
  unsigned char* Reserve(size_t n) {
    if (kSize - m_nFill < n && !Flush()) return nullptr;
    return m_buffer.get() + m_nFill;
  }
  void Commit(size_t n) { m_nFill += n; }
  bool Flush() {
    const size_t n = m_nFill;
    m_nFill = 0;
    return n == 0 || m_sink.Write(m_buffer.get(), n) == n;
  }

private:
  // Big enough that a write's cost is spread thin, small enough to stay in the cache.
  static constexpr size_t kSize = 256 << 10;
  CByteSink& m_sink;
  size_t m_nFill = 0;
  std::unique_ptr<unsigned char[]> m_buffer;  // left unset: a small file touches little of it
};

}  // namespace text

}  // namespace textfmt
