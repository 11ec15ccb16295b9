// bzip2 data: the block-size digit of the header, and a stream that decodes every
// stream of a file in turn.
#pragma once

#include "DecodeStream.h"

namespace bzip2fmt {

// The digit after "BZh" as a number; 0 when the fourth byte is no digit.
int BlockLevel(const unsigned char* p, size_t n);

}  // namespace bzip2fmt

class CBzip2Stream : public CDecodeStream {
public:
  explicit CBzip2Stream(CByteSource& input);
  ~CBzip2Stream() override;
  CBzip2Stream(const CBzip2Stream&) = delete;
  CBzip2Stream& operator=(const CBzip2Stream&) = delete;

  size_t Read(unsigned char* pBuffer, size_t nLength) override;

private:
  struct State;  // the input kept, the block and where the stream stands

  State* m_pState;
};
