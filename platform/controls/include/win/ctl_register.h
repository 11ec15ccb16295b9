// Registration of the basic control classes ("Button", "Static", "Edit",
// "ListBox", "ComboBox", "ComboLBox", "ScrollBar", "msctls_progress32").
//
// Every program that links bf_controls has them registered before main, as
// Windows has its system classes before a program's first window, so a
// dialog template naming them needs nothing else. Calling
// RegisterBasicControls again (CWinApp, tests) is harmless: it registers
// once per process.
#pragma once

namespace bfwin {

void RegisterBasicControls();

}  // namespace bfwin
