// The one place that names the CRC list dialog classes for the engine.
#include "CrcCalcDlg.h"
#include "CrcCheckDlg.h"
#include "CrcDialogLink.h"

CCrcListDialog* CreateCrcListDialog(int nId) {
  switch (nId) {
    case IDD_CRC_CALC:
      return new CCrcCalcDlg;
    case IDD_CRC_CHECK:
      return new CCrcCheckDlg;
  }
  return NULL;
}
