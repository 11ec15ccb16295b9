/*
 * Counts the files of a selection by kind for the selection summary, using one table whose rows
 * pair a kind's and a category's string ids with the file-type code and the extension kind that
 * select them. A tally starts cleared, then each file is counted by either its file-type code or
 * its extension kind: the first matching row gets the count, and a value matching no row goes to
 * the last, unknown row. Row texts are resolved once, on the first Row call.
 */
#include "SelectionSummary.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "UiText.h"
#include "resource.h"

namespace {

// A row of the summary with its texts by their string ids.
struct KindRow {
  UINT nKindID;
  UINT nCategoryID;
  // -1 where only the extension kind selects the row.
  int nFileTypeCode;
  int nExtensionKind;
};

// Row order is the summary's order and the counters' index; the unknown row must stay last, since
// kUnknownRow is taken as the final index. Some kind texts repeat, such as IDS_FT_ZIP for the
// plain and the self-extracting row, each under another category.
const KindRow kRows[] = {
    {IDS_FT_ZIP, IDS_KIND_ARCHIVE, FT_ZIP, kFormatZip},
    {IDS_FT_LZH, IDS_KIND_ARCHIVE, FT_LZH, kFormatLzh},
    {IDS_FT_CAB, IDS_KIND_ARCHIVE, FT_CAB, kFormatCab},
    {IDS_FT_RAR, IDS_KIND_ARCHIVE, FT_RAR, kFormatRar},
    {IDS_FT_GCA, IDS_KIND_ARCHIVE, FT_GCA, kFormatGca},
    {IDS_FT_BZIP2, IDS_KIND_COMPRESSED, FT_BZIP2, kFormatBzip2},
    {IDS_FT_GZIP, IDS_KIND_COMPRESSED, FT_GZIP, kFormatGzip},
    {IDS_FT_TAR, IDS_KIND_ARCHIVE, FT_TAR, kFormatTar},
    {IDS_FT_TBZ, IDS_KIND_ARCHIVE, FT_TBZ, kFormatTbz},
    {IDS_FT_TGZ, IDS_KIND_ARCHIVE, FT_TGZ, kFormatTgz},
    {IDS_FT_7Z, IDS_KIND_ARCHIVE, FT_7Z, kFormat7z},
    {IDS_FT_ZIP, IDS_KIND_SELF_EXTRACTING, FT_SFX_ZIP, kExtensionSfxZip},
    {IDS_FT_LZH, IDS_KIND_SELF_EXTRACTING, FT_SFX_LZH, kExtensionSfxLzh},
    {IDS_FT_CAB, IDS_KIND_SELF_EXTRACTING, FT_SFX_CAB, kExtensionSfxCab},
    {IDS_FT_BASE64, IDS_KIND_TEXT_ENCODING, FT_BASE64, kFormatBase64},
    {IDS_FT_UUE, IDS_KIND_TEXT_ENCODING, FT_UUE, kFormatUue},
    {IDS_FT_XXE, IDS_KIND_TEXT_ENCODING, FT_XXE, kFormatXxe},
    {IDS_FT_BINHEX, IDS_KIND_TEXT_ENCODING, FT_BINHEX, kFormatBinHex},
    {IDS_FT_BMP, IDS_KIND_PICTURE, -1, 301},
    {IDS_FT_GIF, IDS_KIND_PICTURE, -1, 302},
    {IDS_FT_JPEG_JFIF, IDS_KIND_PICTURE, -1, 303},
    {IDS_FT_PNG, IDS_KIND_PICTURE, -1, 304},
    {IDS_FT_ICON, IDS_KIND_PICTURE, -1, 305},
    {IDS_FT_JP2, IDS_KIND_PICTURE, -1, 306},
    {IDS_FT_TIFF, IDS_KIND_PICTURE, -1, 307},
    {IDS_FT_TARGA, IDS_KIND_PICTURE, -1, 308},
    {IDS_FT_PCX, IDS_KIND_PICTURE, -1, 309},
    {IDS_FT_WBMP, IDS_KIND_PICTURE, -1, 310},
    {IDS_FT_WMF, IDS_KIND_PICTURE, -1, 311},
    {IDS_FT_EMF, IDS_KIND_PICTURE, -1, 318},
    {IDS_FT_PNM, IDS_KIND_PICTURE, -1, 314},
    {IDS_FT_SUN_RASTER, IDS_KIND_PICTURE, -1, 315},
    {IDS_FT_JP2, IDS_KIND_PICTURE, -1, 316},
    {IDS_FT_PGX, IDS_KIND_PICTURE, -1, 317},
    {IDS_FT_MPEG1, IDS_KIND_VIDEO, -1, 401},
    {IDS_FT_AVI, IDS_KIND_VIDEO, -1, 402},
    {IDS_SEL_WMV_TYPE, IDS_KIND_VIDEO, -1, 403},
    {IDS_FT_REAL, IDS_KIND_VIDEO, -1, 404},
    {IDS_FT_QUICKTIME, IDS_KIND_VIDEO, -1, 405},
    {IDS_FT_ASF, IDS_KIND_VIDEO, -1, 406},
    {IDS_FT_ASX, IDS_KIND_VIDEO, -1, 407},
    {IDS_FT_IVF, IDS_KIND_VIDEO, -1, 409},
    {IDS_FT_MPV2, IDS_KIND_VIDEO, -1, 410},
    {IDS_FT_WMX, IDS_KIND_VIDEO, -1, 411},
    {IDS_FT_WVX, IDS_KIND_VIDEO, -1, 412},
    {IDS_SEL_FLASH, IDS_KIND_VIDEO, -1, 408},
    {IDS_FT_MP3, IDS_KIND_SOUND, -1, 501},
    {IDS_FT_AIFF, IDS_KIND_SOUND, -1, 509},
    {IDS_FT_AU, IDS_KIND_SOUND, -1, 510},
    {IDS_FT_MPV2, IDS_KIND_SOUND, -1, 511},
    {IDS_FT_M3U, IDS_KIND_SOUND, -1, 502},
    {IDS_SEL_RMP_TYPE, IDS_KIND_SOUND, -1, 503},
    {IDS_SEL_WAVE, IDS_KIND_SOUND, -1, 504},
    {IDS_SEL_MIDI, IDS_KIND_SOUND, -1, 505},
    {IDS_SEL_RMI_TYPE, IDS_KIND_SOUND, -1, 506},
    {IDS_SEL_WMA_TYPE, IDS_KIND_SOUND, -1, 507},
    {IDS_FT_WAX, IDS_KIND_SOUND, -1, 512},
    {IDS_SEL_CDA_TYPE, IDS_KIND_SOUND, -1, 508},
    {IDS_SEL_EXECUTABLE, IDS_KIND_EXECUTABLE, -1, 101},
    {IDS_SEL_NOT_EXE, IDS_KIND_EXECUTABLE, -1, 102},
    {IDS_FT_SCREEN_SAVER, IDS_KIND_EXECUTABLE, -1, 103},
    {IDS_SEL_LINK, IDS_KIND_SHORTCUT, -1, 104},
    {IDS_SEL_INTERNET, IDS_KIND_SHORTCUT, -1, 105},
    {IDS_FT_HTML, IDS_KIND_TEXT, -1, 601},
    {IDS_FT_MHTML, IDS_KIND_TEXT, -1, 605},
    {IDS_FT_XML, IDS_KIND_TEXT, -1, 602},
    {IDS_FT_CRC_LIST, IDS_KIND_INFORMATION, 1007, 201},
    {IDS_FT_HLP, IDS_KIND_HELP_FILE, -1, 603},
    {IDS_FT_CHM, IDS_KIND_HELP_FILE, -1, 604},
    {IDS_FT_UNKNOWN, IDS_KIND_UNKNOWN, 0, 0},
};
constexpr int kRowTotal = static_cast<int>(std::size(kRows));
// The IDS_FT_UNKNOWN row, which receives every count that no other row takes.
constexpr int kUnknownRow = kRowTotal - 1;

// Extraction labels by code, a numbering of their own that is compared only in
// ExtractLabelForCode.
const struct {
  int nCode;
  UINT nLabelID;
} kExtractLabels[] = {
    {101, IDS_EXTRACT_LABEL_ZIP}, {102, IDS_EXTRACT_LABEL_LZH}, {103, IDS_EXTRACT_LABEL_CAB},
    {104, IDS_EXTRACT_LABEL_RAR}, {105, IDS_EXTRACT_LABEL_GCA}, {106, IDS_EXTRACT_LABEL_BZ2},
    {107, IDS_EXTRACT_LABEL_GZ}, {108, IDS_EXTRACT_LABEL_TAR}, {109, IDS_EXTRACT_LABEL_TBZ},
    {110, IDS_EXTRACT_LABEL_TGZ}, {115, IDS_EXTRACT_LABEL_7Z}, {111, IDS_EXTRACT_LABEL_B64},
    {112, IDS_EXTRACT_LABEL_UUE}, {113, IDS_EXTRACT_LABEL_XXE}, {114, IDS_EXTRACT_LABEL_HQX},
    {116, IDS_EXTRACT_LABEL_SFX_ZIP}, {117, IDS_EXTRACT_LABEL_SFX_LZH}, {118, IDS_EXTRACT_LABEL_SFX_CAB},
};

}  // namespace

// Every counter starts at zero; the whole array holds kMaxRows entries, which the static_assert
// below proves is at least kRowTotal.
CSelectionTally::CSelectionTally() { std::memset(m_counts, 0, sizeof m_counts); }

int CSelectionTally::RowCount() { return kRowTotal; }

// nIndex must lie from 0 to RowCount() - 1, as it is not checked. The texts are looked up on the
// first call and the pointers kept.
const SelectionKindRow& CSelectionTally::Row(int nIndex) {
  static const std::vector<SelectionKindRow> rows = [] {
    std::vector<SelectionKindRow> texts;
    for (const KindRow& row : kRows)
      texts.push_back({UiTextPtr(row.nKindID), UiTextPtr(row.nCategoryID), row.nFileTypeCode, row.nExtensionKind});
    return texts;
  }();
  return rows[nIndex];
}

void CSelectionTally::CountFileTypeCode(int nCode) {
  static_assert(kRowTotal <= kMaxRows, "the counters hold every row");
  // The first row with the code gets the count, so a code shared by two rows counts only in the
  // upper one; e.g. FT_ZIP increments m_counts[0].
  for (int i = 0; i < kRowTotal; i++)
    if (kRows[i].nFileTypeCode == nCode) {
      m_counts[i]++;
      return;
    }
  m_counts[kUnknownRow]++;
}

void CSelectionTally::CountExtensionKind(int nKind) {
  // The same first-match rule on the extension kind: e.g. 301 counts in the BMP picture row, and a
  // kind that no row lists counts in the unknown row.
  for (int i = 0; i < kRowTotal; i++)
    if (kRows[i].nExtensionKind == nKind) {
      m_counts[i]++;
      return;
    }
  m_counts[kUnknownRow]++;
}

// A linear search of kExtractLabels; a code with no label, such as 119, gives an empty string.
CString ExtractLabelForCode(int nCode) {
  for (const auto& l : kExtractLabels)
    if (l.nCode == nCode) return UiText(l.nLabelID);
  return CString();
}
