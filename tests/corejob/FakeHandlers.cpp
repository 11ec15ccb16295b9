#include "FakeHandlers.h"

namespace jobtest {

HandlerLog g_log;

namespace {

// Joins the parts with single spaces; an empty name leaves two spaces, as in "CompressAll  3 2".
std::string Call(const char* op, const CString& a, int n, int m) {
  return std::string(op) + " " + static_cast<LPCTSTR>(a) + " " + std::to_string(n) + " " + std::to_string(m);
}

}  // namespace

namespace {

void RecordRequest(const std::string& call, const ExtractRequest& request, CRunContext& context) {
  g_log.request = &request;
  g_log.context = &context;
  g_log.calls.push_back(call);
}

}  // namespace

void CFakeReader::ExtractAll(const ExtractRequest& request, CRunContext& context) {
  // The archive is the name at nIndex, so nIndex must lie within the names.
  const CString strArchive = request.sources.names[request.sources.nIndex];
  RecordRequest(Call("ExtractAll", strArchive, request.sources.GetCount(), request.sources.nIndex), request, context);
  // cancel.zip sets CancelAll and leaves the result folder empty, which stops a batch loop that
  // tests CancelAll.
  if (strArchive == "cancel.zip") {
    context.CancelAll = 1;
    m_strResultFolder = "";
    return;
  }
  if (strArchive == "all.zip") context.OverwriteAll = 1;
  // The folder is the name up to its first dot: "b.zip" gives C:\out\b\.
  m_strResultFolder = "C:\\out\\" + strArchive.Left(strArchive.Find('.')) + "\\";
}

int CFakeReader::ExtractSelected(const ExtractRequest& request, CRunContext& context) {
  const short nOpenMode = request.nOpenMode;
  RecordRequest(Call("ExtractSelected", request.strArchivePath, request.sources.GetCount(), nOpenMode), request,
                context);
  g_log.openMode = nOpenMode;
  // Open mode 2 extracts to the selected output folder; any other mode extracts to a work folder.
  m_strResultFolder = nOpenMode == 2 ? "C:\\out\\selected\\" : "C:\\work\\bf_tmp\\";
  return 0;
}

int CFakeReader::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  RecordRequest("ListEntries", request, context);
  g_log.sink = &sink;
  return 0;
}

namespace {

// Writers have no archive name, so the name field is empty; the last number is the source the
// caller passes.
int RecordWriter(const char* op, int nSource, const CompressRequest& request, CRunContext& context) {
  g_log.request = &request;
  g_log.context = &context;
  g_log.calls.push_back(Call(op, "", request.sources.GetCount(), nSource));
  return 0;
}

}  // namespace

int CFakeEachFileWriter::CompressEachFile(const CompressRequest& request, CRunContext& context) {
  return RecordWriter("CompressEachFile", 0, request, context);
}

int CFakeEncoder::CompressAll(const CompressRequest& request, CRunContext& context) {
  return RecordWriter("CompressAll", 0, request, context);
}

int CFakeArchiveWriter::CompressAll(const CompressRequest& request, CRunContext& context) {
  // Only this writer reports the request's nSource; the others report 0.
  return RecordWriter("CompressAll", request.nSource, request, context);
}

int CFakeArchiveWriter::CompressEachFolder(const CompressRequest& request, CRunContext& context) {
  return RecordWriter("CompressEachFolder", 0, request, context);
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
  // Reports the begin with 1024, then steps 1, 2, 3 and 0, in that order.
  for (int nStep : {1, 2, 3, 0}) m_pfnStep(nStep);
}

}  // namespace jobtest
