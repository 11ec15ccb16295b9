#include "SelectionSummary.h"

#include <cstring>
#include <iterator>

namespace {

const SelectionKindRow kRows[] = {
    {"ZIP 書庫", "圧縮書庫", 101, 1},
    {"LZH 書庫", "圧縮書庫", 102, 2},
    {"CAB 書庫", "圧縮書庫", 103, 3},
    {"RAR 書庫", "圧縮書庫", 104, 9},
    {"GCA 書庫", "圧縮書庫", 105, 10},
    {"BZIP2 圧縮", "圧縮", 106, 8},
    {"GZIP 圧縮", "圧縮", 107, 7},
    {"TAR 書庫", "圧縮書庫", 108, 6},
    {"TBZ 書庫", "圧縮書庫", 109, 5},
    {"TGZ 書庫", "圧縮書庫", 110, 4},
    {"7z 書庫", "圧縮書庫", 115, 11},
    {"ZIP 書庫", "自己解凍書庫", 116, 16},
    {"LZH 書庫", "自己解凍書庫", 117, 17},
    {"CAB 書庫", "自己解凍書庫", 118, 18},
    {"BASE64", "ﾃｷｽﾄｴﾝｺｰﾄﾞ", 111, 12},
    {"UUEncode", "ﾃｷｽﾄｴﾝｺｰﾄﾞ", 112, 13},
    {"XXEncode", "ﾃｷｽﾄｴﾝｺｰﾄﾞ", 113, 14},
    {"BinHex", "ﾃｷｽﾄｴﾝｺｰﾄﾞ", 114, 15},
    {"Bitmap", "画像ﾌｧｲﾙ", -1, 301},
    {"GIF type", "画像ﾌｧｲﾙ", -1, 302},
    {"JPEG type", "画像ﾌｧｲﾙ", -1, 303},
    {"PNG type", "画像ﾌｧｲﾙ", -1, 304},
    {"ICON", "画像ﾌｧｲﾙ", -1, 305},
    {"JP2 type", "画像ﾌｧｲﾙ", -1, 306},
    {"TIFF type", "画像ﾌｧｲﾙ", -1, 307},
    {"TARGA type", "画像ﾌｧｲﾙ", -1, 308},
    {"Paint Brush", "画像ﾌｧｲﾙ", -1, 309},
    {"WBMP type", "画像ﾌｧｲﾙ", -1, 310},
    {"Windows Meta File", "画像ﾌｧｲﾙ", -1, 311},
    {"Enhanced Meta File", "画像ﾌｧｲﾙ", -1, 318},
    {"PNM type", "画像ﾌｧｲﾙ", -1, 314},
    {"RASter", "画像ﾌｧｲﾙ", -1, 315},
    {"JP2 type", "画像ﾌｧｲﾙ", -1, 316},
    {"PGX type", "画像ﾌｧｲﾙ", -1, 317},
    {"MPEG Layer-1", "動画ﾌｧｲﾙ", -1, 401},
    {"AVI type", "動画ﾌｧｲﾙ", -1, 402},
    {"WMV type", "動画ﾌｧｲﾙ", -1, 403},
    {"Real Audio", "動画ﾌｧｲﾙ", -1, 404},
    {"QuickTime", "動画ﾌｧｲﾙ", -1, 405},
    {"ASF type", "動画ﾌｧｲﾙ", -1, 406},
    {"ASX type", "動画ﾌｧｲﾙ", -1, 407},
    {"Indeo Video", "動画ﾌｧｲﾙ", -1, 409},
    {"MPEG Layer-2", "動画ﾌｧｲﾙ", -1, 410},
    {"WMX type", "動画ﾌｧｲﾙ", -1, 411},
    {"WVX type", "動画ﾌｧｲﾙ", -1, 412},
    {"Flash", "動画ﾌｧｲﾙ", -1, 408},
    {"MPEG Layer-3", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 501},
    {"AIFF type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 509},
    {"AU type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 510},
    {"MPEG Layer-2", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 511},
    {"M3U type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 502},
    {"RMP type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 503},
    {"WAVE", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 504},
    {"MIDI", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 505},
    {"RMI type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 506},
    {"WMA type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 507},
    {"WAX type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 512},
    {"CDA type", "ｻｳﾝﾄﾞﾌｧｲﾙ", -1, 508},
    {"Executable", "実行ﾌｧｲﾙ", -1, 101},
    {"NOT EXE", "実行ﾌｧｲﾙ", -1, 102},
    {"ｽｸﾘｰﾝｾｲﾊﾞｰ", "実行ﾌｧｲﾙ", -1, 103},
    {"LINK", "ｼｮｰﾄｶｯﾄ", -1, 104},
    {"Internet", "ｼｮｰﾄｶｯﾄ", -1, 105},
    {"HTML 文書", "ﾃｷｽﾄﾌｧｲﾙ", -1, 601},
    {"MIME HTML 文書", "ﾃｷｽﾄﾌｧｲﾙ", -1, 605},
    {"XML 文書", "ﾃｷｽﾄﾌｧｲﾙ", -1, 602},
    {"CRC ﾘｽﾄ", "情報ﾌｧｲﾙ", 1007, 201},
    {"HLP type", "ﾍﾙﾌﾟﾌｧｲﾙ", -1, 603},
    {"CHM type", "ﾍﾙﾌﾟﾌｧｲﾙ", -1, 604},
    {"Unknown type", "Unknown", 0, 0},
};
constexpr int kRowTotal = static_cast<int>(std::size(kRows));
constexpr int kUnknownRow = kRowTotal - 1;

const struct {
  int nCode;
  LPCTSTR lpszLabel;
} kExtractLabels[] = {
    {101, "解凍(&E) [ZIP]"}, {102, "解凍(&E) [LZH]"},  {103, "解凍(&E) [CAB]"},  {104, "解凍(&E) [RAR]"},
    {105, "解凍(&E) [GCA]"}, {106, "解凍(&E) [BZ2]"},  {107, "解凍(&E) [GZ]"},   {108, "解凍(&E) [TAR]"},
    {109, "解凍(&E) [TBZ]"}, {110, "解凍(&E) [TGZ]"},  {115, "解凍(&E) [7z]"},   {111, "解凍(&E) [B64]"},
    {112, "解凍(&E) [UUE]"}, {113, "解凍(&E) [XXE]"},  {114, "解凍(&E) [HQX]"},  {116, "解凍(&E) [sZIP]"},
    {117, "解凍(&E) [sLZH]"}, {118, "解凍(&E) [sCAB]"},
};

}  // namespace

CSelectionTally::CSelectionTally() { std::memset(m_counts, 0, sizeof m_counts); }

int CSelectionTally::RowCount() { return kRowTotal; }

const SelectionKindRow& CSelectionTally::Row(int nIndex) { return kRows[nIndex]; }

void CSelectionTally::CountFileTypeCode(int nCode) {
  static_assert(kRowTotal <= kMaxRows, "the counters hold every row");
  for (int i = 0; i < kRowTotal; i++)
    if (kRows[i].nFileTypeCode == nCode) {
      m_counts[i]++;
      return;
    }
  m_counts[kUnknownRow]++;
}

void CSelectionTally::CountExtensionKind(int nKind) {
  for (int i = 0; i < kRowTotal; i++)
    if (kRows[i].nExtensionKind == nKind) {
      m_counts[i]++;
      return;
    }
  m_counts[kUnknownRow]++;
}

CString ExtractLabelForCode(int nCode) {
  for (const auto& l : kExtractLabels)
    if (l.nCode == nCode) return l.lpszLabel;
  return CString();
}
