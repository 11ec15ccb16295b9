// Writers run as a compress job runs them: each run gets the request the test's
// settings make for its source, into the test's output, and the job's run context
// (or one of its own).
#pragma once

#include "CompressRequest.h"
#include "JobRequest.h"
#include "JobSettings.h"

namespace bftest {

inline CompressRequest CompressRequestFor(const JobSettings& settings, const CString* pNames, int nCount,
                                          short nSource, short nFormat = kFormatZip) {
  CompressRequest request = CompressRequestOf(settings, settings.m_strSettingSelectedFolder, nSource, nFormat);
  request.sources.SetNames(pNames, nCount);
  request.strOutputFolder = settings.output.strFolder;
  request.strOutputName = settings.output.strName;
  return request;
}

template <class TWriter>
class WriterCall {
public:
  WriterCall(TWriter& writer, CRunContext& context) : m_writer(writer), m_context(context) {}
  explicit WriterCall(TWriter& writer) : m_writer(writer), m_context(m_own) {}
  WriterCall(const WriterCall&) = delete;

  // nSource 0 for the text encoders, which ask nothing of it.
  int CompressAll(JobSettings* pSettings, const CString* pNames, int nCount, int nSource = 0) {
    return m_writer.CompressAll(CompressRequestFor(*pSettings, pNames, nCount, nSource), m_context);
  }
  int CompressEachFile(JobSettings* pSettings, const CString* pNames, int nCount) {
    return m_writer.CompressEachFile(CompressRequestFor(*pSettings, pNames, nCount, kCompressFromFiles), m_context);
  }
  int CompressEachFolder(JobSettings* pSettings, const CString* pNames, int nCount) {
    return m_writer.CompressEachFolder(CompressRequestFor(*pSettings, pNames, nCount, kCompressFromFolder),
                                       m_context);
  }
  CRunContext& Context() { return m_context; }

private:
  TWriter& m_writer;
  CRunContext m_own;
  CRunContext& m_context;
};

// The writer with a run context of its own.
template <class TWriter>
WriterCall<TWriter> Writing(TWriter& writer) {
  return WriterCall<TWriter>(writer);
}

}  // namespace bftest
