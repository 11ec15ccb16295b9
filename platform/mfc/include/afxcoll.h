// Collections: arrays, lists and maps with MFC's interfaces. Positions of
// lists and maps stay valid while other elements are added or removed. An
// index or position outside the collection stops the program with a message
// rather than touch memory it does not own.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "afx.h"

// How a map hashes and compares its keys; a program may specialise both for
// its own key types.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  // A pointer drops its low four bits, which alignment tends to leave equal, and folds in the bits
  // above 32.
  if constexpr (std::is_pointer_v<ARG_KEY>) {
    auto v = reinterpret_cast<UINT_PTR>(key);
    return static_cast<UINT>((v >> 4) ^ (v >> 32));
  } else {
    // An integer folds its high half into the low one and is multiplied by a constant. For
    // example, key 1 hashes to 2654435761, which lands in bucket 1 of a 17-bucket table.
    auto v = static_cast<ULONGLONG>(key);
    return static_cast<UINT>((v ^ (v >> 32)) * 2654435761u);
  }
}
// An LPCTSTR key is a pointer, so without this specialisation the generic template would hash its
// address, and equal texts stored at different places would land in different buckets.
template <>
UINT HashKey<LPCTSTR>(LPCTSTR key);
template <>
UINT HashKey<const CString&>(const CString& key);

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

// ---------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE>
class CArray : public CObject {
  // std::vector<bool> packs its elements into bits, so it could not hand out the TYPE references
  // that GetAt and ElementAt return.
  static_assert(!std::is_same_v<TYPE, bool>, "use BOOL: the elements must be addressable");

public:
  CArray() = default;
  // Not copied (as in MFC), but handed on whole: the elements move, the source is left
  // empty.
  CArray(CArray&& other) noexcept : m_data(std::move(other.m_data)) { other.m_data.clear(); }
  CArray& operator=(CArray&& other) noexcept {
    // The self check stops a self-move from clearing the array.
    if (&other != this) {
      m_data = std::move(other.m_data);
      other.m_data.clear();
    }
    return *this;
  }

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  // Returns -1 for an empty array, so a loop up to and including the bound runs no times.
  int GetUpperBound() const { return GetSize() - 1; }
  // New elements are value-initialised (zero for plain types); nGrowBy is
  // accepted for MFC's sake, the storage grows geometrically anyway.
  void SetSize(int nNewSize, int nGrowBy = -1) {
    // A negative size stops the program before resize could read it as a huge unsigned count.
    if (nNewSize < 0) bfmfc::FailBadIndex("CArray", "SetSize", nNewSize, GetSize());
    m_data.resize(static_cast<size_t>(nNewSize));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  // Swapping with an empty vector also frees the capacity, which clear alone would keep.
  void RemoveAll() { std::vector<TYPE>().swap(m_data); }

  // Check stops the program on any index outside 0..size-1 before the vector is touched, for the
  // const and non-const accessors alike.
  const TYPE& GetAt(int nIndex) const { return m_data[Check(nIndex, "GetAt")]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Check(nIndex, "SetAt")] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_data[Check(nIndex, "ElementAt")]; }
  const TYPE& ElementAt(int nIndex) const { return m_data[Check(nIndex, "ElementAt")]; }
  TYPE& operator[](int nIndex) { return m_data[Check(nIndex, "operator[]")]; }
  const TYPE& operator[](int nIndex) const { return m_data[Check(nIndex, "operator[]")]; }
  // Returns NULL for an empty array instead of a pointer to no elements.
  TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  void SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) bfmfc::FailBadIndex("CArray", "SetAtGrow", nIndex, GetSize());
    if (nIndex >= GetSize()) {
      TYPE copy(newElement);  // newElement may live in the array that is about to move
      m_data.resize(static_cast<size_t>(nIndex) + 1);
      m_data[static_cast<size_t>(nIndex)] = std::move(copy);
    } else {
      m_data[static_cast<size_t>(nIndex)] = newElement;
    }
  }
  int Add(ARG_TYPE newElement) {
    // Returns the new element's index, which equals the old size: adding to an array of 3 returns
    // 3.
    m_data.push_back(newElement);
    return GetUpperBound();
  }
  // Returns the old size, which is the index of the first appended element. Appending 3 elements
  // to an array of 2 places them at 2..4 and returns 2.
  int Append(const CArray& src) {
    int oldSize = GetSize();
    if (&src == this) {
      m_data.reserve(m_data.size() * 2);
      m_data.insert(m_data.end(), m_data.begin(), m_data.begin() + oldSize);
    } else {
      m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    }
    return oldSize;
  }
  void Copy(const CArray& src) {
    if (&src != this) m_data = src.m_data;
  }

  // An index past the end grows the array to reach it, as MFC does.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
    if (nIndex < 0 || nCount < 0) bfmfc::FailBadIndex("CArray", "InsertAt", nIndex, GetSize());
    // An index past the end first pads the array with value-initialised elements. For example, on
    // size 2, InsertAt(5, x, 2) grows the array to 5, then inserts two copies at index 5, for a
    // final size of 7.
    TYPE copy(newElement);
    if (nIndex >= GetSize()) m_data.resize(static_cast<size_t>(nIndex));
    m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), copy);
  }
  void InsertAt(int nStartIndex, const CArray* pNewArray) {
    if (nStartIndex < 0) bfmfc::FailBadIndex("CArray", "InsertAt", nStartIndex, GetSize());
    // The source is copied first, so pNewArray may be this very array.
    std::vector<TYPE> items(pNewArray->m_data);
    if (nStartIndex >= GetSize()) m_data.resize(static_cast<size_t>(nStartIndex));
    m_data.insert(m_data.begin() + nStartIndex, items.begin(), items.end());
  }
  void RemoveAt(int nIndex, int nCount = 1) {
    // Comparing against GetSize() - nCount avoids overflow in nIndex + nCount. The failure reports
    // the last index to be removed, so RemoveAt(4, 2) on 5 elements reports 5.
    if (nIndex < 0 || nCount < 0 || nIndex > GetSize() - nCount)
      bfmfc::FailBadIndex("CArray", "RemoveAt", nIndex + (nCount > 0 ? nCount - 1 : 0), GetSize());
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
  }

private:
  size_t Check(int nIndex, LPCSTR op) const {
    if (nIndex < 0 || nIndex >= GetSize()) bfmfc::FailBadIndex("CArray", op, nIndex, GetSize());
    return static_cast<size_t>(nIndex);
  }

  std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const CString&> {};
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// ---------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE>
class CList : public CObject {
  // Each node is its own allocation, so a position, which is the node's address, stays valid until
  // that node is removed.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

public:
  // The block size is accepted and has no effect.
  explicit CList(int nBlockSize = 10) {}
  ~CList() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return NonEmpty("GetHead")->data; }
  const TYPE& GetHead() const { return NonEmpty("GetHead")->data; }
  TYPE& GetTail() { return NonEmpty("GetTail", m_pTail)->data; }
  const TYPE& GetTail() const { return NonEmpty("GetTail", m_pTail)->data; }

  TYPE RemoveHead() {
    CNode* node = NonEmpty("RemoveHead");
    // The value is moved out before Unlink deletes the node.
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }
  TYPE RemoveTail() {
    CNode* node = NonEmpty("RemoveTail", m_pTail);
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return Link(nullptr, m_pHead, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return Link(m_pTail, nullptr, newElement); }
  void AddHead(const CList* pNewList) {
    // Walking backwards from the tail puts the whole list in front in order,
    // even when pNewList is this list.
    int n = pNewList->m_nCount;
    CNode* node = pNewList->m_pTail;
    for (int i = 0; i < n; ++i, node = node->pPrev) AddHead(node->data);
  }
  void AddTail(const CList* pNewList) {
    // The count is taken before the loop, so appending a list to itself copies it once: {a, b}
    // becomes {a, b, a, b}.
    int n = pNewList->m_nCount;
    CNode* node = pNewList->m_pHead;
    for (int i = 0; i < n; ++i, node = node->pNext) AddTail(node->data);
  }
  void RemoveAll() {
    // exchange reads the next link before the node is deleted.
    for (CNode* node = m_pHead; node;) delete std::exchange(node, node->pNext);
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return ToPos(m_pHead); }
  POSITION GetTailPosition() const { return ToPos(m_pTail); }
  // Returns the element at rPosition and moves rPosition on (NULL after the last).
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, "GetNext", true)->data; }
  const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, "GetNext", true)->data; }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, "GetPrev", false)->data; }
  const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, "GetPrev", false)->data; }

  // FromPos rejects only NULL. Any other position must be a live node of this list, since it is
  // turned straight back into a node pointer.
  TYPE& GetAt(POSITION position) { return FromPos(position, "GetAt")->data; }
  const TYPE& GetAt(POSITION position) const { return FromPos(position, "GetAt")->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { FromPos(pos, "SetAt")->data = newElement; }
  // Only this element's position goes stale; the positions of the other elements still hold.
  void RemoveAt(POSITION position) { Unlink(FromPos(position, "RemoveAt")); }
  // A NULL position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddHead(newElement);
    CNode* node = FromPos(position, "InsertBefore");
    return Link(node->pPrev, node, newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddTail(newElement);
    CNode* node = FromPos(position, "InsertAfter");
    return Link(node, node->pNext, newElement);
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // The search begins after startAfter, or at the head when startAfter is NULL, and returns NULL
    // when nothing matches.
    CNode* node = startAfter ? FromPos(startAfter, "Find")->pNext : m_pHead;
    for (; node; node = node->pNext)
      if (CompareElements<TYPE, std::remove_cv_t<std::remove_reference_t<ARG_TYPE>>>(&node->data, &searchValue))
        return ToPos(node);
    return nullptr;
  }
  POSITION FindIndex(int nIndex) const {
    // An index out of range returns NULL instead of stopping the program. A valid index is reached
    // by walking from the head.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* node = m_pHead;
    while (nIndex--) node = node->pNext;
    return ToPos(node);
  }

private:
  static POSITION ToPos(CNode* node) { return reinterpret_cast<POSITION>(node); }
  static CNode* FromPos(POSITION pos, LPCSTR op) {
    if (!pos) bfmfc::FailBadIndex("CList", op, -1, 0);
    return reinterpret_cast<CNode*>(pos);
  }
  CNode* NonEmpty(LPCSTR op) const { return NonEmpty(op, m_pHead); }
  CNode* NonEmpty(LPCSTR op, CNode* node) const {
    if (!node) bfmfc::FailBadIndex("CList", op, 0, 0);
    return node;
  }
  CNode* Step(POSITION& rPosition, LPCSTR op, bool forward) const {
    CNode* node = FromPos(rPosition, op);
    // rPosition moves to the neighbour before the node is returned, so the caller may remove that
    // element and keep iterating.
    rPosition = ToPos(forward ? node->pNext : node->pPrev);
    return node;
  }
  POSITION Link(CNode* prev, CNode* next, ARG_TYPE value) {
    // The node goes between prev and next. A null prev makes it the head and a null next makes it
    // the tail, so linking into an empty list sets both.
    CNode* node = new CNode{next, prev, TYPE(value)};
    (prev ? prev->pNext : m_pHead) = node;
    (next ? next->pPrev : m_pTail) = node;
    ++m_nCount;
    return ToPos(node);
  }
  void Unlink(CNode* node) {
    (node->pPrev ? node->pPrev->pNext : m_pHead) = node->pNext;
    (node->pNext ? node->pNext->pPrev : m_pTail) = node->pPrev;
    --m_nCount;
    delete node;
  }

  CNode* m_pHead = nullptr;
  CNode* m_pTail = nullptr;
  int m_nCount = 0;
};

// Inherits CList's constructor so that a block size can still be passed.
class CStringList : public CList<CString, const CString&> {
public:
  using CList::CList;
};
class CPtrList : public CList<void*, void*> {
public:
  using CList::CList;
};

// ---------------------------------------------------------------------------

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  // The full hash is kept with each association. Rehash and iteration can then find its bucket
  // without hashing the key again, and Locate can reject most mismatches without comparing keys.
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

public:
  // The block size is taken for compatibility and ignored.
  explicit CMap(int nBlockSize = 10) {}
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
  // The table also grows by itself as the map fills, so this is only a hint.
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE) { Rehash(nHashSize ? nHashSize : 17); }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* assoc = Locate(key, HashKey<ARG_KEY>(key));
    if (!assoc) return FALSE;
    // rValue is left untouched when the key is missing.
    rValue = assoc->value;
    return TRUE;
  }
  // Adds the key with a value-initialised value when it is missing.
  VALUE& operator[](ARG_KEY key) {
    UINT hash = HashKey<ARG_KEY>(key);
    if (CAssoc* assoc = Locate(key, hash)) return assoc->value;
    // The first insertion creates 17 buckets. Once the count reaches twice the table size, the
    // table grows to four times its size plus one, so with 17 buckets the 35th new key grows it to
    // 69.
    if (m_buckets.empty()) Rehash(17);
    else if (static_cast<size_t>(m_nCount) >= m_buckets.size() * 2) Rehash(static_cast<UINT>(m_buckets.size() * 4 + 1));
    // The bucket index is taken after any rehash, from the stored hash and the current table size.
    // The new association goes to the front of its chain.
    CAssoc*& head = m_buckets[hash % m_buckets.size()];
    head = new CAssoc{head, hash, KEY(key), VALUE()};
    ++m_nCount;
    return head->value;
  }
  // SetAt inserts a missing key or overwrites the value of an existing one.
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    if (m_buckets.empty()) return FALSE;
    UINT hash = HashKey<ARG_KEY>(key);
    // Walking a pointer to each link lets the matching association be unlinked without tracking
    // the previous node.
    for (CAssoc** link = &m_buckets[hash % m_buckets.size()]; *link; link = &(*link)->pNext) {
      if (Matches(*link, key)) {
        delete std::exchange(*link, (*link)->pNext);
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    for (CAssoc*& head : m_buckets)
      for (CAssoc* assoc = std::exchange(head, nullptr); assoc;) delete std::exchange(assoc, assoc->pNext);
    m_nCount = 0;
  }

  // The sentinel leaves finding the first association to GetNextAssoc. An empty map gives NULL, so
  // the usual loop ends at once.
  POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
  // Fills key and value of the association at rNextPosition and moves it on
  // (NULL after the last). Removing the association just returned is safe.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    if (!rNextPosition) bfmfc::FailBadIndex("CMap", "GetNextAssoc", -1, m_nCount);
    const CAssoc* assoc = rNextPosition == BEFORE_START_POSITION ? FirstFrom(0)
                                                                  : reinterpret_cast<const CAssoc*>(rNextPosition);
    if (!assoc) bfmfc::FailBadIndex("CMap", "GetNextAssoc", 0, m_nCount);
    // The following association is found now, either in the same chain or in the first non-empty
    // bucket after this one. The bucket index comes from the stored hash.
    const CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue % m_buckets.size() + 1);
    rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(next));
    rKey = assoc->key;
    rValue = assoc->value;
  }

private:
  bool Matches(const CAssoc* assoc, ARG_KEY key) const {
    return CompareElements<KEY, std::remove_cv_t<std::remove_reference_t<ARG_KEY>>>(&assoc->key, &key);
  }
  CAssoc* Locate(ARG_KEY key, UINT hash) const {
    if (m_buckets.empty()) return nullptr;
    for (CAssoc* assoc = m_buckets[hash % m_buckets.size()]; assoc; assoc = assoc->pNext)
      if (assoc->nHashValue == hash && Matches(assoc, key)) return assoc;
    return nullptr;
  }
  const CAssoc* FirstFrom(size_t bucket) const {
    for (; bucket < m_buckets.size(); ++bucket)
      if (m_buckets[bucket]) return m_buckets[bucket];
    return nullptr;
  }
  // Moves the associations themselves, so nothing that points at one moves.
  void Rehash(UINT nSize) {
    // Each chain is relinked at the front of its new slot, so entries that share a bucket can come
    // out in reverse order.
    std::vector<CAssoc*> buckets(nSize, nullptr);
    for (CAssoc* head : m_buckets)
      for (CAssoc* assoc = head; assoc;) {
        CAssoc* next = assoc->pNext;
        CAssoc*& slot = buckets[assoc->nHashValue % nSize];
        assoc->pNext = slot;
        slot = assoc;
        assoc = next;
      }
    m_buckets.swap(buckets);
  }

  std::vector<CAssoc*> m_buckets;
  int m_nCount = 0;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
  using CMap::CMap;
};
// Keys are stored as CString but passed and hashed as LPCTSTR, so lookups go through
// HashKey<LPCTSTR> rather than the generic template.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
public:
  using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
public:
  using CMap::CMap;
};
