// The settings record's lists are arrays made with new[] and a count beside
// them, NULL while the count is 0. A list that changes size moves into a new
// array of the new size.
#pragma once

template <class T>
void AppendElement(T*& pItems, int& nCount, const T& item) {
  T* pNew = new T[nCount + 1];
  for (int i = 0; i < nCount; ++i) pNew[i] = pItems[i];
  pNew[nCount] = item;
  delete[] pItems;
  pItems = pNew;
  ++nCount;
}

// The list becomes exactly the given elements (no array for none), as an
// organise dialog leaves it.
template <class T, class Rows>
void ReplaceElements(T*& pItems, int& nCount, const Rows& rows) {
  const int nNew = static_cast<int>(rows.size());
  T* pNew = nNew ? new T[nNew] : nullptr;
  for (int i = 0; i < nNew; ++i) pNew[i] = rows[static_cast<size_t>(i)];
  delete[] pItems;
  pItems = pNew;
  nCount = nNew;
}
