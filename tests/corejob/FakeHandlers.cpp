#include "FakeHandlers.h"

namespace jobtest {

HandlerLog g_log;

namespace {

std::string Call(const char* op, const CString& a, int n, int m) {
  return std::string(op) + " " + static_cast<LPCTSTR>(a) + " " + std::to_string(n) + " " + std::to_string(m);
}

}  // namespace

void CTwoFlagHandler::Record(const std::string& call, CAppSettings* pSettings, CString* pNames) {
  g_log.overwriteAll = m_pOverwriteAll;
  g_log.skipAll = m_pSkipAll;
  g_log.settings = pSettings;
  g_log.names = pNames;
  g_log.calls.push_back(call);
}

namespace {

void RecordRequest(const std::string& call, const ExtractRequest& request, CRunContext& context) {
  g_log.request = &request;
  g_log.context = &context;
  g_log.calls.push_back(call);
}

}  // namespace

void CFakeReader::ExtractAll(const ExtractRequest& request, CRunContext& context) {
  const CString strArchive = request.sources.names[request.sources.nIndex];
  RecordRequest(Call("ExtractAll", strArchive, request.sources.GetCount(), request.sources.nIndex), request, context);
  if (strArchive == "cancel.zip") {
    context.CancelAll = 1;
    m_strResultFolder = "";
    return;
  }
  if (strArchive == "all.zip") context.OverwriteAll = 1;
  m_strResultFolder = "C:\\out\\" + strArchive.Left(strArchive.Find('.')) + "\\";
}

int CFakeReader::ExtractSelected(const ExtractRequest& request, CRunContext& context) {
  const short nOpenMode = request.nOpenMode;
  RecordRequest(Call("ExtractSelected", request.strArchivePath, request.sources.GetCount(), nOpenMode), request,
                context);
  g_log.openMode = nOpenMode;
  m_strResultFolder = nOpenMode == 2 ? "C:\\out\\selected\\" : "C:\\work\\bf_tmp\\";
  return 0;
}

int CFakeReader::ListEntries(CMainFilerDlg*, const ExtractRequest& request, CRunContext& context) {
  RecordRequest("ListEntries", request, context);
  return 0;
}

int CFakeEachFileWriter::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  Record(Call("CompressEachFile", "", nCount, 0), pSettings, pNames);
  return 0;
}

int CFakeEncoder::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount) {
  Record(Call("CompressAll", "", nCount, 0), pSettings, pNames);
  return 0;
}

int CFakeArchiveWriter::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, short nSource) {
  Record(Call("CompressAll", "", nCount, nSource), pSettings, pNames);
  return 0;
}

int CFakeArchiveWriter::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  Record(Call("CompressEachFolder", "", nCount, 0), pSettings, pNames);
  return 0;
}

int CFakeEngine::Divide(const DivideRequest& request, CRunContext& context) {
  g_log.request = &request;
  g_log.context = &context;
  g_log.calls.push_back(Call("Divide", "", request.sources.GetCount(), 0));
  return 0;
}

void CFakeMemoryRelease::Run(int nLevel) {
  g_log.level = nLevel;
  m_pfnBegin(1024);
  for (int nStep : {1, 2, 3, 0}) m_pfnStep(nStep);
}

}  // namespace jobtest
