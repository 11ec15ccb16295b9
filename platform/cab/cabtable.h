// The cabinet's own tables against each other. The format checks its data blocks with
// checksums, but nothing covers the file records: a file the count leaves out, a size
// or an offset that moved, a name that runs on into the data all read as a cabinet,
// with a file missing, renamed or cut. What shows them is that the records no longer
// agree with the folders' data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace cabformat {

// Reads nBytes at nOffset from the cabinet's start; the bytes read.
using ReadAt = std::function<size_t(uint64_t nOffset, void* pData, size_t nBytes)>;

// Whether the tables of one cabinet of nLength bytes agree: the file records end before
// the first data block, and the files of each folder that lies in this cabinet alone
// cover its data from its start to its end, one after another (a second record of the
// very same bytes, and empty files, aside). Folders that go on in the cabinet before or
// after are judged by no one cabinet and left out.
bool TablesAgree(const ReadAt& read, uint64_t nLength);

}  // namespace cabformat
