/*
 * Exercises the list, map and array collections through their MFC-style interfaces. Lists hand out
 * POSITION values that stay tied to one element, so walks and removals can interleave. Maps hash
 * their keys and also iterate by POSITION. Arrays grow to reach any index written past the end.
 * Misuse of lists and arrays ends the process with a message naming the call, which the death
 * tests match.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "afxcoll.h"

namespace {

// Collects a list's strings from head to tail. GetNext returns the element at pos and then moves
// pos on, and the loop ends when pos becomes null.
std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<LPCTSTR>(list.GetNext(pos)));
  return out;
}

using Names = std::vector<std::string>;

TEST(CListTest, PositionsStayValidWhenOtherElementsAreRemovedOrInserted) {
  CStringList list(10);
  POSITION a = list.AddTail("a");
  POSITION b = list.AddTail("b");
  POSITION c = list.AddTail("c");
  POSITION d = list.AddTail("d");

  // Removing b and d must not disturb a and c, whose positions are used again below.
  list.RemoveAt(b);
  list.RemoveAt(d);
  EXPECT_STREQ(list.GetAt(a), "a");
  EXPECT_STREQ(list.GetAt(c), "c");
  POSITION x = list.InsertAfter(a, "x");
  list.InsertBefore(a, "0");
  // A null position puts the new element at the head for InsertBefore and at the tail for
  // InsertAfter.
  list.InsertBefore(nullptr, "head");
  list.InsertAfter(nullptr, "tail");
  EXPECT_EQ(Items(list), (Names{"head", "0", "a", "x", "c", "tail"}));
  EXPECT_EQ(list.GetCount(), 6);

  POSITION pos = x;
  // GetPrev returns the element at pos and then steps pos back one, from x to a.
  EXPECT_STREQ(list.GetPrev(pos), "x");
  EXPECT_EQ(pos, a);
  list.SetAt(a, "A");
  EXPECT_STREQ(list.GetHead(), "head");
  EXPECT_STREQ(list.GetTail(), "tail");
  EXPECT_STREQ(list.RemoveHead(), "head");
  EXPECT_STREQ(list.RemoveTail(), "tail");
  EXPECT_EQ(Items(list), (Names{"0", "A", "x", "c"}));
}

TEST(CListTest, RemovingTheElementJustVisitedKeepsTheWalkGoing) {
  CStringList list;
  for (const char* s : {"keep1", "drop", "keep2", "drop", "drop"}) list.AddTail(s);
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION here = pos;
    // pos has already moved past here when the element is compared, so removing here leaves pos on
    // the next element.
    if (list.GetNext(pos) == "drop") list.RemoveAt(here);
  }
  EXPECT_EQ(Items(list), (Names{"keep1", "keep2"}));
}

TEST(CListTest, FindAndFindIndexSearchFromTheGivenPlace) {
  CStringList list;
  for (const char* s : {"a", "b", "a", "c"}) list.AddTail(s);
  POSITION first = list.Find("a");
  ASSERT_NE(first, nullptr);
  // Find with a position starts after it, so the second "a" is found at index 2 and a further
  // search from there finds none.
  POSITION second = list.Find("a", first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, list.FindIndex(2));
  EXPECT_EQ(list.Find("a", second), nullptr);
  EXPECT_EQ(list.Find("zz"), nullptr);
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.GetHeadPosition(), list.FindIndex(0));
  EXPECT_EQ(list.GetTailPosition(), list.FindIndex(3));

  list.AddTail(&list);  // a list appended to itself doubles once
  list.AddHead(&list);
  // Four elements become eight after AddTail and sixteen after AddHead.
  EXPECT_EQ(list.GetCount(), 16);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);

  CPtrList ptrs;
  int n1 = 1, n2 = 2;
  ptrs.AddTail(&n1);
  ptrs.AddHead(&n2);
  EXPECT_EQ(ptrs.GetHead(), &n2);
  EXPECT_NE(ptrs.Find(&n1), nullptr);
}

TEST(CListTest, MisuseStopsWithAMessage) {
  CStringList list;
  EXPECT_DEATH(list.GetHead(), "CList::GetHead");
  EXPECT_DEATH(list.RemoveTail(), "CList::RemoveTail");
  POSITION pos = nullptr;
  EXPECT_DEATH(list.GetNext(pos), "CList::GetNext");
}

TEST(CMapTest, LookupSetAtRemoveKeyAndCounts) {
  CMap<int, int, CString, const CString&> map;
  // Fills 1000 keys so lookups and removals run on a full table; removing the 500 even keys leaves
  // the odd ones, 7 and 999 among them.
  for (int i = 0; i < 1000; ++i) {
    CString v;
    v.Format("v%d", i);
    map.SetAt(i, v);
  }
  EXPECT_EQ(map.GetCount(), 1000);
  map.SetAt(7, "seven");  // replaces
  EXPECT_EQ(map.GetCount(), 1000);
  for (int i = 0; i < 1000; i += 2) EXPECT_TRUE(map.RemoveKey(i));
  // Removing a key that is already gone returns FALSE and leaves the count alone.
  EXPECT_FALSE(map.RemoveKey(0));
  EXPECT_EQ(map.GetCount(), 500);

  CString v;
  EXPECT_TRUE(map.Lookup(7, v));
  EXPECT_STREQ(v, "seven");
  EXPECT_TRUE(map.Lookup(999, v));
  EXPECT_STREQ(v, "v999");
  EXPECT_FALSE(map.Lookup(8, v));
  EXPECT_FALSE(map.Lookup(-1, v));
  EXPECT_STREQ(map[-1], "");  // operator[] adds a missing key
  EXPECT_EQ(map.GetCount(), 501);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  EXPECT_FALSE(map.Lookup(7, v));
}

TEST(CMapTest, IterationVisitsEveryAssociationOnceEvenWhileRemovingIt) {
  CMapStringToString map;
  map.InitHashTable(3);  // small table: chains and several buckets
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 50; ++i) {
    CString k, v;
    k.Format("key%d", i);
    v.Format("value%d", i);
    map[k] = v;
    expected[static_cast<LPCTSTR>(k)] = static_cast<LPCTSTR>(v);
  }
  std::map<std::string, std::string> seen;
  CString key, value;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    // GetNextAssoc has already moved pos on, so removing the key it just returned does not cut the
    // walk short. The set catches any key visited twice.
    map.GetNextAssoc(pos, key, value);
    EXPECT_TRUE(seen.emplace(static_cast<LPCTSTR>(key), static_cast<LPCTSTR>(value)).second) << key;
    map.RemoveKey(key);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(map.GetCount(), 0);
}

TEST(CMapTest, StringKeysAreCaseSensitiveAndByteExact) {
  CMapStringToPtr map;
  int a = 0, b = 0;
  map.SetAt("File.txt", &a);
  // Keys that differ only in case are two entries, and lookups compare bytes exactly, so
  // "FILE.TXT" finds nothing.
  map.SetAt("file.txt", &b);
  map.SetAt("日本", &b);
  void* p = nullptr;
  EXPECT_TRUE(map.Lookup("File.txt", p));
  EXPECT_EQ(p, &a);
  EXPECT_TRUE(map.Lookup(CString("file.txt"), p));
  EXPECT_EQ(p, &b);
  EXPECT_TRUE(map.Lookup("日本", p));
  EXPECT_FALSE(map.Lookup("FILE.TXT", p));

  CMapPtrToPtr items;
  items.SetAt(&a, &b);
  EXPECT_TRUE(items.Lookup(&a, p));
  EXPECT_EQ(p, &b);
  EXPECT_FALSE(items.Lookup(&b, p));
}

TEST(CArrayTest, GrowsInsertsAndRemovesAsMfcDoes) {
  CDWordArray a;
  // Trace: the array starts as three zeros and Add puts 7 at index 3. SetAtGrow(6) fills 4 and 5
  // with zero. InsertAt(0, 1, 2) puts two 1s in front (size 9), and InsertAt(12) pads 9 to 11 with
  // zero (size 13). Removing the two 1s and the trailing 5 leaves the ten values in expect.
  a.SetSize(3, 16);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[2], 0u);  // new elements are zero
  EXPECT_EQ(a.Add(7), 3);
  EXPECT_EQ(a.GetUpperBound(), 3);
  a.SetAtGrow(6, 9);
  EXPECT_EQ(a.GetCount(), 7);
  EXPECT_EQ(a[5], 0u);
  EXPECT_EQ(a[6], 9u);
  a.InsertAt(0, 1, 2);
  EXPECT_EQ(a.GetSize(), 9);
  a.InsertAt(12, 5);  // past the end: grows to reach it
  EXPECT_EQ(a.GetSize(), 13);
  EXPECT_EQ(a[12], 5u);
  EXPECT_EQ(a[10], 0u);
  a.RemoveAt(0, 2);
  a.RemoveAt(a.GetUpperBound());
  const DWORD expect[] = {0, 0, 0, 7, 0, 0, 9, 0, 0, 0};
  ASSERT_EQ(a.GetSize(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.GetData()[i], expect[i]) << i;
  a.SetSize(2);
  EXPECT_EQ(a.GetSize(), 2);
  a.RemoveAll();
  // After RemoveAll the array owns no storage.
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CArrayTest, StringArraysCopyAppendAndSurviveSelfReference) {
  CStringArray a;
  a.Add("one");
  a.Add(CString("two"));
  a.SetAtGrow(5, a[0]);  // the element comes from the array that grows
  EXPECT_STREQ(a[5], "one");
  EXPECT_STREQ(a[3], "");
  // The array is now one, one, two, three empties, one. Append of itself returns 7, the index
  // where the copy begins, and doubles the array to 14.
  a.InsertAt(1, a[5]);
  EXPECT_STREQ(a[1], "one");
  EXPECT_EQ(a.Append(a), 7);
  EXPECT_EQ(a.GetSize(), 14);
  EXPECT_STREQ(a[13], "one");

  CStringArray b;
  // Copy gives b its own strings, so changing b[0] leaves a[0] as it was. Inserting all 14 of a at
  // index 1 gives 28 and pushes b's old contents back.
  b.Copy(a);
  b.ElementAt(0) = "changed";
  EXPECT_STREQ(a[0], "one");
  b.InsertAt(1, &a);
  EXPECT_EQ(b.GetSize(), 28);
  EXPECT_STREQ(b[0], "changed");
  EXPECT_STREQ(b[1], "one");

  CPtrArray ptrs;
  ptrs.Add(&a);
  EXPECT_EQ(ptrs[0], &a);
  CUIntArray u;
  CWordArray w;
  CByteArray bytes;
  u.Add(1);
  w.Add(2);
  bytes.Add(3);
  EXPECT_EQ(u[0] + w[0] + bytes[0], 6u);
}

TEST(CArrayTest, IndexOutsideTheArrayStopsWithAMessage) {
  CStringArray a;
  a.Add("x");
  EXPECT_DEATH(a[1], "CArray::operator\\[\\]: index 1 outside 0..1");
  EXPECT_DEATH(a.GetAt(-1), "CArray::GetAt");
  EXPECT_DEATH(a.SetAt(3, "y"), "CArray::SetAt");
  EXPECT_DEATH(a.RemoveAt(0, 2), "CArray::RemoveAt");
  EXPECT_DEATH(a.SetAtGrow(-1, "y"), "CArray::SetAtGrow");
}

}  // namespace
