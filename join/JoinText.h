// The join program's texts live in the string table of its resources
// (Divide.rc, ids in resource.h).
#pragma once

#include <afx.h>

#include "resource.h"

// String nID of the join program's resources; empty when there is none.
inline CString JoinText(UINT nID) {
  CString strText;
  strText.LoadString(nID);
  return strText;
}
