// The icon cache by extension that the file lists and the archive views share: an
// image list whose images 0 and 1 are the document and the folder, the extension of
// every further image at its index, and the extensions the shell has registered.
// A list meets an extension, asks for its icon once, and every list draws it after.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

// The three references a list holds; all NULL until the start-up hands them over.
struct ExtensionIconCache {
  CImageList* pImages = NULL;
  CStringArray* pNames = NULL;       // the extension of each image ("" for 0 and 1)
  CStringArray* pRegistered = NULL;  // lower-cased, with the dot

  void Set(CImageList* pImageList, CStringArray* pImageNames, CStringArray* pRegisteredExts) {
    pImages = pImageList;
    pNames = pImageNames;
    pRegistered = pRegisteredExts;
  }
};

// The lower-cased extension of a name or entry path, with its dot: the text from the
// last '.' of its last level; "" when it has none (or one too long to be a type).
CString IconExtensionOf(LPCTSTR lpszName);
// The image of a name's extension; 0 (the document) when it has none yet.
int GetExtensionIconIndex(const ExtensionIconCache& cache, LPCTSTR lpszName);
// Gives a registered extension its image the first time it is met; an extension the
// shell does not know keeps the document image.
void AddExtensionIcon(const ExtensionIconCache& cache, LPCTSTR lpszName);
// The cache's start: the registered extensions, and the two first images.
void BuildExtensionIconCache(CImageList& images, CStringArray& names, CStringArray& registered);
