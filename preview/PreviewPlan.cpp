#include "PreviewPlan.h"

#include "FileType.h"

namespace {

struct PlanRow {
  int nFirst, nLast;
  PreviewPlan plan;
};

const PlanRow kPlans[] = {
    {FT_ZIP, FT_SFX_CAB, {kViewArchive, kActListArchive, NULL, 0}},
    {FT_BMP, FT_BMP, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 1}},
    {FT_GIF, FT_GIF, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 2}},
    {FT_JPEG_JFIF, FT_JPEG_EXIF_MOTOROLA, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 3}},
    {FT_PNG, FT_PNG, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 4}},
    {FT_ICON, FT_ICON, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 5}},
    {FT_JP2, FT_JP2, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 11}},
    {FT_TIFF, FT_TIFF, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 6}},
    {FT_TARGA, FT_TARGA, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 7}},
    {FT_PCX, FT_PCX, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 8}},
    {FT_WBMP, FT_WBMP, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 9}},
    {FT_WMF, FT_WMF, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 10}},
    {FT_PNM, FT_PNM, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 14}},
    {FT_SUN_RASTER, FT_SUN_RASTER, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 15}},
    {FT_J2K, FT_J2K, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 12}},
    // The metafile loader reads enhanced metafiles too.
    {FT_EMF, FT_EMF, {kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 10}},
    {FT_UNKNOWN, FT_UNKNOWN, {kViewText, kActReadText, "ﾃｷｽﾄﾃﾞｰﾀ", 0}},
    {FT_CRC_LIST, FT_CRC_LIST, {kViewText, kActReadText, "ﾃｷｽﾄﾃﾞｰﾀ", 0}},
    {FT_FLASH, FT_FLASH, {kViewFlash, kActShowMovie, "Shockwave Flash Object", 0}},
    {FT_EXECUTABLE, FT_EXECUTABLE, {kViewVersion, kActShowExecutable, "実行ﾌｧｲﾙ情報", 0}},
    {FT_HTML, FT_HTML, {kViewWeb, kActShowPage, "Microsoft Web Browser", 0}},
    {FT_MHTML, FT_MHTML, {kViewWeb, kActShowPage, "Microsoft Web Browser", 0}},
    {FT_XML, FT_XML, {kViewWeb, kActShowPage, "Microsoft Web Browser", 0}},
    {FT_INTERNET_SHORTCUT, FT_INTERNET_SHORTCUT, {kViewWeb, kActShowInternetShortcut, "Microsoft Web Browser", 0}},
    {FT_HLP, FT_CHM, {kViewNone, kActNone, "未実装", 0}},
    // The view (version list or none) and the title depend on the target.
    {FT_SHORTCUT, FT_SHORTCUT, {kViewNone, kActResolveShortcut, NULL, 0}},
    {FT_SCREEN_SAVER, FT_SCREEN_SAVER, {kViewScreenSaver, kActSaverPlaceholder, "Screen Saver Preview", 0}},
    {FT_REAL, FT_REAL, {kViewRealAudio, kActOpenMedia, "Real Player G2 Control", 0}},
    {FT_AVI, FT_WVX, {kViewMedia, kActOpenMedia, "Windows Media Player", 0}},
    {FT_CDA, FT_CDA, {kViewNone, kActNone, "未実装", 0}},
    {FT_WAV, FT_WAX, {kViewMedia, kActOpenMedia, "Windows Media Player", 0}},
};

const PreviewPlan kNoPreview = {kViewNone, kActNone, NULL, 0};

}  // namespace

const PreviewPlan& PreviewPlanFor(int nCode) {
  // First match wins: the single-code rows stand before the ranges around them.
  for (const PlanRow& row : kPlans)
    if (nCode >= row.nFirst && nCode <= row.nLast) return row.plan;
  return kNoPreview;
}

int PictureZoomPercent(int w, int h, int W, int H) {
  if (W <= 0 || H <= 0) return 0;
  if (w <= W && h <= H) return 100;
  for (int p = 99; p > 1; p--)
    if (static_cast<long long>(w) * p / 100 <= W && static_cast<long long>(h) * p / 100 <= H) return p;
  return 1;
}
