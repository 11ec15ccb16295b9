// What the compress option suites share: the extract suites' profile fixture with
// the compress settings put back to their defaults as well.
#pragma once

#include "../extract/OptionDialogTest.h"

namespace compresstest {

using extracttest::Caption;
using extracttest::ComboItems;
using extracttest::Enabled;
using extracttest::PicturePath;

class CompressDialogTest : public extracttest::OptionDialogTest {
protected:
  CompressDialogTest() {
    CAppSettings& s = theApp.m_settings;
    s.m_CompPaths.RemoveAll();
    s.m_FolderCompPaths.RemoveAll();
    s.m_ItemCompPaths.RemoveAll();
    s.m_nCompressType = kFormatZip;
    s.m_bCompressSamePath = 0;
    s.m_bCompressEachMode = 0;
    s.m_bCompressAutoFolder = 0;
    s.m_bCompressAfterOpen = 0;
    s.m_bCompressNonCompress = 1;
    s.m_nFolderCompressType = kFolderZip;
    s.m_nItemCompressType = kFolderZip;
    s.m_n7zMode = 1;
    s.m_b7z = 0;
    s.m_bWinRAR = 0;
    s.m_bGcac = 0;
    s.m_nZipLevel = 9;
    s.m_bZipPassword = 0;
    s.m_nLzhLevel = 2;
    s.m_nLzhHeader = 2;
    s.m_nCabKind = 1;
    s.m_nLzxLevel = 21;
    s.m_nGZipLevel = 9;
    s.m_nBZip2Block = 9;
  }
};

// Runs the dialog with `action` on its thread once it shows.
inline INT_PTR RunWith(CDialog& dlg, int nTemplate, std::function<void(HWND)> action) {
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(nTemplate), std::move(action));
  return dlg.DoModal();
}

}  // namespace compresstest
