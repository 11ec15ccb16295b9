// The join program's application object: it runs the main dialog and ends
// with it.
#pragma once

#include <afxwin.h>

class CDivideApp : public CWinApp {
public:
  CDivideApp() = default;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};
