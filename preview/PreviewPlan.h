// What the view pane shows for each file type: the view window, the title of
// the information line and, for a picture, the loader's format id.
#pragma once

#include <afx.h>

enum PreviewView {
  kViewNone = 0,
  kViewArchive,
  kViewPicture,
  kViewText,
  kViewFlash,
  kViewVersion,
  kViewWeb,
  kViewScreenSaver,
  kViewMedia,
  kViewRealAudio,
};

// What the preview does beside creating its view.
enum PreviewAction {
  kActNone = 0,
  kActListArchive,
  kActLoadPicture,
  kActReadText,
  kActShowMovie,
  kActShowExecutable,
  kActShowPage,
  kActShowInternetShortcut,
  kActResolveShortcut,
  kActSaverPlaceholder,
  kActOpenMedia,
};

struct PreviewPlan {
  int nView;           // PreviewView
  int nAction;         // PreviewAction
  LPCTSTR lpszTitle;   // the information line's text; NULL leaves it empty
  int nPictureFormat;  // the picture loader's format id; 0 for what is no picture
};

// Never NULL; a code without a preview gives a plan of no view.
const PreviewPlan& PreviewPlanFor(int nCode);

// The zoom of a w x h picture in a W x H pane in whole percent: 100 when it
// fits, else the largest percent below at which both truncated sides fit (at
// least 1). 0 when the pane has no area, so the picture is skipped.
int PictureZoomPercent(int w, int h, int W, int H);
