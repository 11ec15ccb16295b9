// The texts the program shows live in the string tables of its resources
// (res/*.rc, ids in resource.h); these hand them out by id.
#pragma once

#include <afx.h>

// String nID of the resources; empty when there is none.
CString UiText(UINT nID);

// The same text as a pointer that stays valid for the life of the program, for
// the tables that hand out LPCTSTR; "" when there is none.
LPCTSTR UiTextPtr(UINT nID);
