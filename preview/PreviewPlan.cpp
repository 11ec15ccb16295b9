/*
 * Maps a file-type code to its preview plan by scanning a table of code ranges, and works out the
 * zoom that fits a picture in the pane. The table's titles are string ids, turned into text once
 * on the first lookup and kept for the program's life. Plans are returned by reference into that
 * cache, so the table's order is both the lookup order and the cache's index.
 */
#include "PreviewPlan.h"

#include <iterator>
#include <vector>

#include "FileType.h"
#include "UiText.h"
#include "resource.h"

namespace {

// A plan for the codes nFirst to nLast, its title by string id (0 for none).
struct PlanRow {
  int nFirst, nLast;
  int nView, nAction;
  UINT nTitleID;
  // The picture loader's format id, passed on to LoadPictureFile; 0 in every row that is no
  // picture.
  int nPictureFormat;
};

const PlanRow kPlans[] = {
    {FT_ZIP, FT_SFX_CAB, kViewArchive, kActListArchive, 0, 0},
    {FT_BMP, FT_BMP, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 1},
    {FT_GIF, FT_GIF, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 2},
    {FT_JPEG_JFIF, FT_JPEG_EXIF_MOTOROLA, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 3},
    {FT_PNG, FT_PNG, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 4},
    {FT_ICON, FT_ICON, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 5},
    {FT_JP2, FT_JP2, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 11},
    {FT_TIFF, FT_TIFF, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 6},
    {FT_TARGA, FT_TARGA, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 7},
    {FT_PCX, FT_PCX, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 8},
    {FT_WBMP, FT_WBMP, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 9},
    {FT_WMF, FT_WMF, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 10},
    {FT_PNM, FT_PNM, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 14},
    {FT_SUN_RASTER, FT_SUN_RASTER, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 15},
    {FT_J2K, FT_J2K, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 12},
    // The metafile loader reads enhanced metafiles too.
    {FT_EMF, FT_EMF, kViewPicture, kActLoadPicture, IDS_PLAN_PICTURE_VIEWER, 10},
    {FT_UNKNOWN, FT_UNKNOWN, kViewText, kActReadText, IDS_PLAN_TEXT_DATA, 0},
    {FT_CRC_LIST, FT_CRC_LIST, kViewText, kActReadText, IDS_PLAN_TEXT_DATA, 0},
    {FT_FLASH, FT_FLASH, kViewFlash, kActShowMovie, IDS_PLAN_FLASH, 0},
    {FT_EXECUTABLE, FT_EXECUTABLE, kViewVersion, kActShowExecutable, IDS_PLAN_EXECUTABLE_INFO, 0},
    {FT_HTML, FT_HTML, kViewWeb, kActShowPage, IDS_PLAN_WEB_BROWSER, 0},
    {FT_MHTML, FT_MHTML, kViewWeb, kActShowPage, IDS_PLAN_WEB_BROWSER, 0},
    {FT_XML, FT_XML, kViewWeb, kActShowPage, IDS_PLAN_WEB_BROWSER, 0},
    {FT_INTERNET_SHORTCUT, FT_INTERNET_SHORTCUT, kViewWeb, kActShowInternetShortcut, IDS_PLAN_WEB_BROWSER, 0},
    {FT_HLP, FT_CHM, kViewNone, kActNone, IDS_PLAN_NOT_BUILT, 0},
    // The view (version list or none) and the title depend on the target.
    {FT_SHORTCUT, FT_SHORTCUT, kViewNone, kActResolveShortcut, 0, 0},
    {FT_SCREEN_SAVER, FT_SCREEN_SAVER, kViewScreenSaver, kActSaverPlaceholder, IDS_PLAN_SCREEN_SAVER, 0},
    {FT_REAL, FT_REAL, kViewRealAudio, kActOpenMedia, IDS_PLAN_REAL_PLAYER, 0},
    {FT_AVI, FT_WVX, kViewMedia, kActOpenMedia, IDS_PLAN_MEDIA_PLAYER, 0},
    {FT_CDA, FT_CDA, kViewNone, kActNone, IDS_PLAN_NOT_BUILT, 0},
    {FT_WAV, FT_WAX, kViewMedia, kActOpenMedia, IDS_PLAN_MEDIA_PLAYER, 0},
};

// Returned for a code in no row, so a caller always gets a plan to read.
const PreviewPlan kNoPreview = {kViewNone, kActNone, NULL, 0};

}  // namespace

const PreviewPlan& PreviewPlanFor(int nCode) {
  // First match wins: the single-code rows stand before the ranges around them.
  static const std::vector<PreviewPlan> plans = [] {
    std::vector<PreviewPlan> texts;
    // Built in kPlans order so that plans[i] belongs to kPlans[i]; the lookup loop below relies on
    // that match of indexes.
    for (const PlanRow& row : kPlans)
      texts.push_back({row.nView, row.nAction, row.nTitleID ? UiTextPtr(row.nTitleID) : NULL, row.nPictureFormat});
    return texts;
  }();
  for (size_t i = 0; i < std::size(kPlans); ++i)
    if (nCode >= kPlans[i].nFirst && nCode <= kPlans[i].nLast) return plans[i];
  return kNoPreview;
}

int PictureZoomPercent(int w, int h, int W, int H) {
  if (W <= 0 || H <= 0) return 0;
  // A picture no larger than the pane on both sides is shown at full size, never enlarged.
  if (w <= W && h <= H) return 100;
  // Steps down from 99 until both sides, scaled and truncated, fit; e.g. 800 x 600 in 400 x 400
  // fails at 51 (408) and returns 50 (400 x 300). The products are taken in long long so that
  // large sides cannot overflow int.
  for (int p = 99; p > 1; p--)
    if (static_cast<long long>(w) * p / 100 <= W && static_cast<long long>(h) * p / 100 <= H) return p;
  // Reached when even 2 percent leaves a side too large for the pane.
  return 1;
}
