#include "FakeHandlers.h"

#include "JobTestSupport.h"

namespace jobtest {

HandlerLog g_log;

namespace {

std::string Call(const char* op, const CString& a, int n, int m) {
  return std::string(op) + " " + static_cast<LPCTSTR>(a) + " " + std::to_string(n) + " " + std::to_string(m);
}

}  // namespace

void CFakeReader::Seen() {
  g_log.overwriteAll = m_pOverwriteAll;
  g_log.skipAll = m_pSkipAll;
  g_log.cancelAll = m_pCancelAll;
}

void CFakeReader::ExtractAll(CAppSettings* pSettings, CString strArchive, int nCount, int nIndex) {
  Seen();
  g_log.settings = pSettings;
  g_log.calls.push_back(Call("ExtractAll", strArchive, nCount, nIndex));
  if (strArchive == "cancel.zip") {
    *m_pCancelAll = 1;
    m_strResultFolder = "";
    return;
  }
  if (strArchive == "all.zip") *m_pOverwriteAll = 1;
  m_strResultFolder = "C:\\out\\" + strArchive.Left(strArchive.Find('.')) + "\\";
}

int CFakeReader::ExtractSelected(CAppSettings* pSettings, CString* pNames, int nCount, CString strArchive,
                                 short nOpenMode) {
  Seen();
  g_log.settings = pSettings;
  g_log.names = pNames;
  g_log.openMode = nOpenMode;
  g_log.calls.push_back(Call("ExtractSelected", strArchive, nCount, nOpenMode));
  m_strResultFolder = nOpenMode == 2 ? "C:\\out\\selected\\" : "C:\\work\\bf_tmp\\";
  return 0;
}

int CFakeReader::ListEntries(CMainFilerDlg*) {
  Seen();
  g_log.calls.push_back("ListEntries");
  return 0;
}

void CFakeTwoFlagReader::ExtractAll(CAppSettings*, CString strArchive, int nCount, int nIndex) {
  g_log.overwriteAll = m_pOverwriteAll;
  g_log.skipAll = m_pSkipAll;
  g_log.calls.push_back(Call("ExtractAll", strArchive, nCount, nIndex));
}

int CFakeArchiveWriter::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, short nSource) {
  g_log.overwriteAll = m_pOverwriteAll;
  g_log.skipAll = m_pSkipAll;
  g_log.settings = pSettings;
  g_log.names = pNames;
  g_log.calls.push_back(Call("CompressAll", "", nCount, nSource));
  return 0;
}

int CFakeArchiveWriter::CompressEachFile(CAppSettings*, CString*, int nCount) {
  g_log.calls.push_back(Call("CompressEachFile", "", nCount, 0));
  return 0;
}

int CFakeArchiveWriter::CompressEachFolder(CAppSettings*, CString*, int nCount) {
  g_log.calls.push_back(Call("CompressEachFolder", "", nCount, 0));
  return 0;
}

int CFakeEncoder::CompressAll(CAppSettings*, CString*, int nCount) {
  g_log.calls.push_back(Call("CompressAll", "", nCount, 0));
  return 0;
}

int CFakeEncoder::CompressEachFile(CAppSettings*, CString*, int nCount) {
  g_log.calls.push_back(Call("CompressEachFile", "", nCount, 0));
  return 0;
}

int CFakeEachFileWriter::CompressEachFile(CAppSettings*, CString*, int nCount) {
  g_log.calls.push_back(Call("CompressEachFile", "", nCount, 0));
  return 0;
}

int CFakeEngine::Divide(CAppSettings* pSettings, CString* pNames, int nCount) {
  g_log.settings = pSettings;
  g_log.names = pNames;
  g_log.calls.push_back(Call("Divide", "", nCount, 0));
  return 0;
}

void CFakeMemoryRelease::Run() {
  m_pfnBegin(1024);
  for (int nStep : {1, 2, 3, 0}) m_pfnStep(nStep);
}

}  // namespace jobtest
