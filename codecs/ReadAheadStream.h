// A decoded stream read a few pieces ahead on a thread of its own, so that a reader
// that writes what it gets has the next piece decoded meanwhile. The inner stream,
// and the input it reads, belong to that thread until this object is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "DecodeStream.h"

class CReadAheadStream : public CDecodeStream {
public:
  // position: where the inner stream's input stands, taken on the thread after each piece.
  CReadAheadStream(std::unique_ptr<CDecodeStream> pInner, std::function<uint64_t()> position);
  ~CReadAheadStream() override;
  CReadAheadStream(const CReadAheadStream&) = delete;
  CReadAheadStream& operator=(const CReadAheadStream&) = delete;

  size_t Read(unsigned char* pBuffer, size_t nLength) override;
  // The input position after the piece the last Read took bytes from.
  uint64_t GetInputPosition() const { return m_nPosition; }

private:
  struct State;
  std::unique_ptr<State> m_pState;
  uint64_t m_nPosition = 0;
};
