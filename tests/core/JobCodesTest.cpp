// The job codes and formats are stored in the INI file and shown: their values
// never move when a format is added or the names are reordered.
#include <gtest/gtest.h>

#include "JobCodes.h"

namespace {

TEST(JobCodes, ValuesStoredInTheSettingsStayFixed) {
  const struct {
    int nValue;
    int nExpected;
  } kCases[] = {
      {kFormatZip, 1},    {kFormatLzh, 2},        {kFormatCab, 3},           {kFormatTgz, 4},
      {kFormatTbz, 5},    {kFormatTar, 6},        {kFormatGzip, 7},          {kFormatBzip2, 8},
      {kFormatRar, 9},    {kFormatGca, 10},       {kFormat7z, 11},           {kFormatBase64, 12},
      {kFormatUue, 13},   {kFormatXxe, 14},       {kFormatBinHex, 15},       {ExtractAllJob(kArchiveZip), 101},
      {ExtractAllJob(kArchiveBzip2), 106},        {ExtractAllJob(kArchiveBinHex), 114},
      {ExtractAllJob(kArchive7z), 115},           {ExtractAllJob(kArchiveSfxCab), 118},
      {ExtractSelectedJob(kArchiveZip), 401},     {ExtractSelectedJob(kArchive7z), 415},
      {OpenInsideJob(kArchiveZip), 901},          {OpenInsideJob(kArchive7z), 915},
      {kJobDivide, 601},   {kJobCrcList, 701},     {kJobCrcCheck, 801},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.nValue, c.nExpected);
}

}  // namespace
