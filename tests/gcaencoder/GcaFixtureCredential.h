// The answer a test gives the GCA password dialog for a fixture: its password, or its
// key file from the fixture folder. Header-only, for the test programs that script
// dialogs.
#pragma once

#include <string>

#include "GcaFixtureSet.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "../../res/resource.h"

namespace gcatest {

inline void ScriptCredential(bftest::Script& script, const Fixture& f) {
  if (!f.password.empty()) {
    const std::string password = f.password;
    script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [password](HWND dlg) {
      bftest::SetText(dlg, IDC_GCA_PASSWORD, password.c_str());
      bftest::Click(dlg, IDOK);
    });
  } else if (!f.keyFile.empty()) {
    const std::string key = bftest::WinPathOf(bftest::FixturePath("gca/" + f.keyFile));
    script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [key](HWND dlg) {
      bftest::Click(dlg, IDC_GCA_KEYFILE_MODE);
      bftest::SetText(dlg, IDC_GCA_KEYFILE, key.c_str());
      bftest::Click(dlg, IDOK);
    });
  }
}

}  // namespace gcatest
