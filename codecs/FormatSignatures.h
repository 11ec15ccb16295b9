// The byte checks that both the file-type classifier and the readers make before
// they take a file for an archive of their format, kept in one place so that the
// program never calls a file an archive its reader would pass over, nor the reverse.
#pragma once

#include <cstddef>

namespace signature {

// Whether an LZH entry header of level 0 to 3 can start at p (n bytes at hand):
// the method name, a level the reader reads, a size that fits the level and, for
// levels 0 and 1 when the whole base header is at hand, its byte sum. Nothing here
// depends on the system that wrote the archive.
bool IsLzhHeaderStart(const unsigned char* p, size_t n);

// The highest version needed to extract (its low byte) that the APPNOTE names so far;
// a header of an unknown method asking for more is taken for stray bytes.
const unsigned kMaxZipVersion = 63;

// Whether a ZIP local file header that the ZIP reader takes for an entry starts at p
// (n bytes at hand, at least the fixed fields up to the name's length): the
// signature, a name, and for a stored entry whose sizes stand in the header (not
// encrypted) one size twice. The version needed and the date may be zero. A method
// the reader does not decode still makes an entry, which it refuses alone, when
// the version asked for is one of the APPNOTE's.
bool IsZipLocalHeader(const unsigned char* p, size_t n);

// Whether a file whose first n bytes stand at p begins as a ZIP archive: with a
// local header as above, also behind the marker of a spanned or single-segment
// archive ("PK\7\8", "PK00") or behind headers without a name, as aligning tools
// fill room with (Android packages); or as an empty archive, an end record of no
// records whose comment takes up the rest of the bytes at hand.
bool IsZipArchiveStart(const unsigned char* p, size_t n);

// The first BinHex 4.0 introductory line in [pFrom, pEnd), in any of the wordings
// writers use; NULL when there is none.
const char* FindBinHexIntro(const char* pFrom, const char* pEnd);
// The colon that opens the encoded data behind the introductory line at pIntro:
// only blanks and empty lines may stand between. NULL when the line is not
// followed by data.
const char* BinHexDataStart(const char* pIntro, const char* pEnd);
// Whether the text holds an introductory line followed by data.
bool HasBinHexData(const char* p, const char* pEnd);

}  // namespace signature
