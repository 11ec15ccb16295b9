// CMenu: the framework's owner of an HMENU. A permanent CMenu (Attach) is
// found again by FromHandle, which is how owner-drawn menu items reach the
// DrawItem of the menu object they belong to.
#pragma once

#include "mfc/nullthis.h"
#include "mfc/object.h"
#include "win/user.h"

class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
public:
  CMenu() = default;
  // Destroys a menu it still owns.
  ~CMenu() override;

  HMENU m_hMenu = nullptr;

  operator HMENU() const { return GetSafeHmenu(); }
  HMENU GetSafeHmenu() const { return SafeHmenuOf(bfmfc::OpaqueThis(this)); }
  static HMENU SafeHmenuOf(const CMenu* p) { return p ? p->m_hMenu : nullptr; }

  static CMenu* FromHandle(HMENU hMenu);
  static CMenu* FromHandlePermanent(HMENU hMenu);
  BOOL Attach(HMENU hNewMenu);
  HMENU Detach();
  BOOL DestroyMenu();

  // Owner-drawn items: the window that gets WM_DRAWITEM for an item of this
  // menu passes it here unless its own map handles the message.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};
