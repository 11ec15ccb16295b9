// Setting one module's part of the frame handlers (user_hooks.h) without
// touching the others': the menus set the menu bar's, the controls the
// window scroll bars'. Internal to platform/.
#pragma once

#include "win/user_hooks.h"

namespace bfwin {

void SetMenuBarHandlers(int (*menuBarHeight)(HWND, HMENU, int), void (*paintMenuBar)(HWND, HDC, const RECT&),
                        void (*menuCommand)(HWND, WPARAM, LPARAM));
void SetScrollBarHandlers(void (*paintScrollBar)(HWND, HDC, int, const RECT&),
                          void (*trackScrollBar)(HWND, int, POINT));

}  // namespace bfwin
