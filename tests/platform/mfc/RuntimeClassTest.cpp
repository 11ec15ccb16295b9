/*
 * Checks the run-time class records and the exception classes of the MFC-style layer. Three local
 * classes form a chain: CObject, then CShape, then CCircle and CSquare as siblings. The IMPLEMENT
 * macros give each class a record, and the tests walk those records through IsKindOf,
 * IsDerivedFrom and CreateObject. The exception tests throw through helper functions and catch by
 * pointer. Each caught object is released with Delete, including the shared memory exception,
 * which must stay usable across repeated throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "afx.h"

namespace {

class CShape : public CObject {
  // DECLARE_DYNAMIC gives CShape a class record without a factory, so CreateObject on it returns
  // null in the test below.
  DECLARE_DYNAMIC(CShape)
public:
  CShape() = default;
};

class CCircle : public CShape {
  // DECLARE_DYNCREATE adds the factory that CreateObject uses; the default member initialiser of
  // m_nRadius lets a test see that real construction ran.
  DECLARE_DYNCREATE(CCircle)
public:
  int m_nRadius = 3;
};

class CSquare : public CShape {
  DECLARE_DYNCREATE(CSquare)
};

}  // namespace

// Each IMPLEMENT macro names the direct base, which fills m_pBaseClass and so builds the chain
// that IsKindOf walks upward.
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_DYNCREATE(CSquare, CShape)

namespace {

TEST(RuntimeClassTest, IsKindOfFollowsTheBaseChain) {
  CCircle circle;
  const CObject& obj = circle;
  EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CObject)));
  // A sibling shares the base but is not on the circle's chain, so the upward walk never meets it.
  EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_EQ(obj.GetRuntimeClass(), RUNTIME_CLASS(CCircle));
  EXPECT_STREQ(obj.GetRuntimeClass()->m_lpszClassName, "CCircle");
  // m_nObjectSize holds sizeof of the most derived class, so it is compared as an int against
  // sizeof(CCircle).
  EXPECT_EQ(obj.GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(CCircle)));
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_pBaseClass, RUNTIME_CLASS(CShape));
  // The relation runs one way only: a base is not derived from its own subclass.
  EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CCircle)));
}

TEST(RuntimeClassTest, CreateObjectMakesDynCreateClassesOnly) {
  // unique_ptr owns the made object, so it is deleted when the test ends.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(static_cast<CCircle*>(made.get())->m_nRadius, 3);
  // Classes declared without DYNCREATE, the root included, give null instead of an object.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(ExceptionTest, FileExceptionsAreCaughtAsCExceptionPointers) {
  try {
    // The OS error is mapped to a cause and the exception is thrown as a pointer, so it is caught
    // as CException*.
    CFileException::ThrowOsError(ERROR_FILE_NOT_FOUND, "C:\\missing.txt");
  } catch (CException* e) {
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
    auto* fe = static_cast<CFileException*>(e);
    EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(fe->m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(fe->m_strFileName, "C:\\missing.txt");
    char text[256];
    // The message must carry the file name so that a reader can see which file failed.
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_NE(std::strstr(text, "C:\\missing.txt"), nullptr);
    // A caught exception is released with Delete, not with delete.
    e->Delete();
  }
}

TEST(ExceptionTest, OsErrorsMapToFileExceptionCauses) {
  struct Case {
    LONG error;
    int cause;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
      {ERROR_BUSY, CFileException::genericException},
  };
  // Streaming c.error names the failing row. ERROR_BUSY, which has no cause of its own, falls back
  // to genericException.
  for (const Case& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;
}

TEST(ExceptionTest, ErrorMessagesAreCutOnCharacterBoundaries) {
  CFileException e(CFileException::accessDenied, ERROR_ACCESS_DENIED, "日本語.txt");
  char full[256];
  ASSERT_TRUE(e.GetErrorMessage(full, sizeof full));
  // Every buffer size from 1 up to one short of the text length is tried, so the text is always
  // cut somewhere, including inside the multibyte name.
  for (UINT size = 1; size < std::strlen(full); ++size) {
    char cut[256];
    e.GetErrorMessage(cut, size);
    size_t n = std::strlen(cut);
    // The cut text and its terminator must fit the buffer. For example, size 1 leaves n equal to
    // 0.
    EXPECT_LT(n, size);
    EXPECT_EQ(std::strncmp(cut, full, n), 0);
    // The next byte of the full text starts a character: nothing was split.
    EXPECT_NE(static_cast<unsigned char>(full[n]) & 0xC0, 0x80) << size;
  }
}

TEST(ExceptionTest, SharedExceptionsSurviveDelete) {
  // Two rounds are run: the second throw proves that the shared object survived the first Delete.
  for (int i = 0; i < 2; ++i) {
    try {
      AfxThrowMemoryException();
    } catch (CException* e) {
      EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
      e->Delete();  // must not free the shared object
    }
  }
  try {
    AfxThrowNotSupportedException();
  } catch (CNotSupportedException* e) {
    char text[100];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    e->Delete();
  }
}

}  // namespace
