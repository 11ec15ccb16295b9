// Lists an archive into the archive view as the main window does: the reader's
// listing fills the entry record and the name list, then the view (report list or
// list box) takes every entry. Prints the number of entries and the seconds, for
// bench/listing_vs_peers.sh, which times the whole process against the peers.
//
//   bench_listing_view <zip|tgz> <archive> [1|2]   (the view style, 2 by default)
#include <afxwin.h>
#include <afxcmn.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ArchiveEntrySet.h"
#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "ExtractRequest.h"
#include "JobCodes.h"
#include "tar/UnTgz.h"
#include "win/paths.h"
#include "zip/UnZip.h"

namespace {

ArchiveEntrySet g_set;
CStringList g_names;

// Keeps what the listing hands over, as the main window does.
struct DriverSink : IArchiveListSink {
  CString strPath;
  ArchiveKind nKind = kArchiveNone;
  CString ArchivePath() const override { return strPath; }
  ArchiveKind Kind() const override { return nKind; }
  void Progress(int) override {}
  void Listed(std::unique_ptr<ArchiveListing> pListing) override {
    g_set = std::move(pListing->entries);
    while (!pListing->names.IsEmpty()) g_names.AddTail(pListing->names.RemoveHead());
  }
  void Unlistable(int, LONGLONG, LONGLONG) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <zip|tgz> <archive> [1|2]\n", argv[0]);
    return 2;
  }
  const bool bZip = std::strcmp(argv[1], "zip") == 0;
  const int nStyle = argc > 3 ? std::atoi(argv[3]) : 2;
  const auto start = std::chrono::steady_clock::now();

  DriverSink sink;
  sink.nKind = bZip ? kArchiveZip : kArchiveTgz;
  sink.strPath = bfwin::PosixToWin(std::filesystem::absolute(argv[2]).string()).c_str();
  const ExtractRequest request;
  CRunContext context;
  if (bZip)
    CUnZip().ListEntries(sink, request, context);
  else
    CUnTgz().ListEntries(sink, request, context);

  CWnd parent;
  parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 600, 400), NULL, 0);
  if (nStyle == 2) {
    CArchiveListCtrl view;
    view.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER,
                  CRect(0, 0, 600, 400), &parent, CArchiveListCtrl::kControlId);
    view.SetupColumns();
    view.Fill(g_names, g_set);
    if (view.GetItemCount() != g_set.entryCount) return 1;
  } else {
    CArchiveListBox box;
    box.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_EXTENDEDSEL | LBS_NOTIFY,
                 CRect(0, 0, 600, 400), &parent, CArchiveListBox::kControlId);
    box.Fill(g_names);
    if (box.GetCount() != g_set.entryCount) return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%d %.3f\n", g_set.entryCount, elapsed.count());
  return g_set.entryCount > 0 ? 0 : 1;
}
