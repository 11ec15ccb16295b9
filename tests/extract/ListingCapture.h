// A stand-in for the main dialog's side of a listing: the record, the name list, the
// panel's texts and a window that notes the messages the lister sends.
#pragma once

#include <afxwin.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ArchiveEntrySet.h"
#include "TestSupport.h"

namespace listingtest {

struct ListingCapture {
  ArchiveEntrySet set;
  CStringList names;
  CString shown, methods, version, note;
  std::string path;  // Windows path of the archive
  std::vector<std::pair<UINT, WPARAM>> messages;
  std::vector<int> barPositions;  // what the information panel's bar was set to, in order
  HWND hNotify = NULL;
  HWND hBar = NULL;

  explicit ListingCapture(ArchiveKind nKind) {
    set.listKind = nKind;
    hNotify = ::CreateWindowEx(0, ClassName(), "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ::SetWindowLongPtr(hNotify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    hBar = ::CreateWindowEx(0, ClassName(), "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ::SetWindowLongPtr(hBar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Current() = this;
    SetListTargetLookup(&Lookup);
  }
  ~ListingCapture() {
    SetListTargetLookup(NULL);
    Current() = NULL;
    ::DestroyWindow(hNotify);
    ::DestroyWindow(hBar);
  }
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  // Any non-NULL dialog pointer stands for the shown archive.
  CMainFilerDlg* Dialog() { return reinterpret_cast<CMainFilerDlg*>(this); }

  std::vector<std::string> Names() const {
    std::vector<std::string> result;
    for (POSITION pos = names.GetHeadPosition(); pos;) result.emplace_back(names.GetNext(pos));
    return result;
  }

private:
  static ListingCapture*& Current() {
    static ListingCapture* p = NULL;
    return p;
  }
  static BOOL Lookup(CMainFilerDlg*, ArchiveListTarget& target) {
    ListingCapture* self = Current();
    if (!self) return FALSE;
    target.strArchivePath = self->path.c_str();
    target.pShownArchive = &self->shown;
    target.pEntries = &self->set;
    target.pNames = &self->names;
    target.pMethods = &self->methods;
    target.pVersion = &self->version;
    target.pNote = &self->note;
    target.hNotify = self->hNotify;
    target.hBar = self->hBar;
    return TRUE;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ListingCapture*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self && hwnd == self->hNotify && (message == kArchiveListedMessage || message == kArchiveUnlistableMessage))
      self->messages.emplace_back(message, wParam);
    if (self && hwnd == self->hBar && message == PBM_SETPOS) self->barPositions.push_back(static_cast<int>(wParam));
    return ::DefWindowProc(hwnd, message, wParam, lParam);
  }
  static LPCTSTR ClassName() {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc = {};
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "ListingCaptureWindow";
      ::RegisterClass(&wc);
      registered = true;
    }
    return "ListingCaptureWindow";
  }
};

}  // namespace listingtest
