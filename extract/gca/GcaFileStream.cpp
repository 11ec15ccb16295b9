/*
 * Reads a data file whole into m_data, either straight from disk or, when the file cannot be
 * opened, as an entry of a GCA archive standing in for one of its folders. ReadAll tries the disk
 * first and hands over to OpenFromArchive, which walks the path's folders upward, opens the first
 * existing archive through GcaArchive and decodes the matching entry into memory.
 */
#include "GcaFileStream.h"

#include <afxwin.h>

#include <new>

#include "ArchiveInput.h"
#include "GcaArchive.h"

BOOL GcaFileStream::ReadAll(LPCTSTR lpszPath) {
  Free();
  CArchiveInput input;
  // A file that cannot be opened is looked for inside an archive instead.
  if (!input.Open(lpszPath)) return OpenFromArchive(lpszPath);
  const ULONGLONG nLength = input.GetLength();
  try {
    // If the length does not fit or cannot be allocated, resize throws and m_data stays empty
    // after the Free above.
    m_data.resize(static_cast<size_t>(nLength));
  } catch (const std::bad_alloc&) {
    return FALSE;
  } catch (const std::length_error&) {
    return FALSE;
  }
  // A short read leaves no partial data behind.
  if (input.Read(m_data.data(), m_data.size()) != m_data.size()) {
    Free();
    return FALSE;
  }
  return TRUE;
}

BOOL GcaFileStream::OpenFromArchive(LPCTSTR lpszPath) {
  Free();
  const CString strPath = lpszPath;
  const int nLast = strPath.ReverseFind('\\');
  if (nLast < 0) return FALSE;
  const CString strName = strPath.Mid(nLast + 1);
  if (strName.IsEmpty()) return FALSE;
  // For "a\b\c.txt" this tries "a\b.dat", "a\b.gca", "a.dat", then "a.gca"; a folder with no
  // backslash left ends the walk.
  for (CString strFolder = strPath.Left(nLast); !strFolder.IsEmpty();) {
    for (const char* pszExtension : {".dat", ".gca"}) {
      const CString strArchive = strFolder + pszExtension;
      const DWORD nAttributes = ::GetFileAttributes(strArchive);
      if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      GcaArchive archive;
      if (!archive.AllocBuffers()) return FALSE;
      archive.SetArchivePath(strArchive);
      archive.SetStartOffset(GcaArchive::FindEmbeddedArchive(strArchive));
      const int nCount = archive.GetEntryCount();
      BOOL bRead = FALSE;
      for (int i = 0; i < nCount; ++i) {
        // The whole stored name must equal the last path component as CString compares it.
        if (archive.GetEntryName(i) == strName) {
          bRead = archive.ExtractToMemory(i, m_data);
          break;
        }
      }
      archive.FreeBuffers();
      // The first archive found answers, whether it holds the file or not.
      if (!bRead) Free();
      return bRead;
    }
    const int nUp = strFolder.ReverseFind('\\');
    if (nUp < 0) break;
    strFolder = strFolder.Left(nUp);
  }
  return FALSE;
}
