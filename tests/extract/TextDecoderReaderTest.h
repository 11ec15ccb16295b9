// The TextDecoderReaderTest fixture, shared with the suite that runs it by job code.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ProgressDlg.h"
#include "ReaderFrame.h"
#include "ReaderTest.h"
#include "TestSupport.h"
#include "../codecs/TextDecoderTesting.h"
#include "bftest/testing.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"

namespace fs = std::filesystem;
using texttest::Base64Of;
using texttest::BinHexParts;

namespace {

// Marked maybe-unused because, in an unnamed namespace inside a header, a source file that never
// calls it would warn about an unused function.
[[maybe_unused]] std::string BeginBase64(const std::string& name, const std::string& data) {
  return "begin-base64 644 " + name + "\r\n" + texttest::Wrapped(Base64Of(data)) + "====\r\n";
}

// One part of Mime's message, opened by its "--B" boundary with a quoted filename. It has no
// closing boundary, so a caller must add "--B--" itself, as Mime does.
std::string MimePart(const std::string& name, const std::string& data) {
  return "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"" +
         name + "\"\r\n\r\n" + texttest::Wrapped(Base64Of(data));
}

std::string Mime(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
  for (const auto& f : files) text += MimePart(f.first, f.second);
  return text + "--B--\r\n";
}

// A BinHex section with both CRCs correct, for tests that do not damage it.
std::string BinHex(const std::string& name, const std::string& data) {
  BinHexParts p;
  p.name = name;
  p.data = data;
  return texttest::BinHexText(p);
}

// The values index kAllKinds and kKindNames, so the order of the three must match.
enum Kind { kBase64, kUue, kXxe, kBinHex };

// A text of the kind holding the files, as its usual writer makes it.
std::string TextOf(Kind kind, const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text;
  // Base64 files go into a single MIME message. The other kinds write one section per file, one
  // after another.
  if (kind == kBase64) return Mime(files);
  for (const auto& f : files) {
    if (kind == kBinHex)
      text += BinHex(f.first, f.second);
    else
      text += texttest::UueText(f.first, f.second, kind == kXxe);
  }
  return text;
}

class TextDecoderReaderTest : public ReaderTest {
protected:
  void WriteText(const std::string& name, const std::string& bytes) { WriteArchive(name, bytes); }

  // Anything not Base64, UUE or XXE is decoded as BinHex.
  CString ExtractAll(Kind kind, const std::string& name) {
    switch (kind) {
      case kBase64: return RunAll<CUnBase64>(name);
      case kUue: return RunAll<CUnUue>(name);
      case kXxe: return RunAll<CUnXxe>(name);
      default: return RunAll<CUnBinHex>(name);
    }
  }

  template <class TReader>
  CString ExtractSelected(const std::string& name, std::vector<CString> entries) {
    return RunSelected<TReader>(name, entries);
  }

  // A text extracted whole as t.txt, without the automatic folder: the files it
  // leaves and the log.
  struct RunCase {
    const char* label;
    std::string text;
    std::set<std::string> files;
    const char* log;
  };
  // Settings and the result folder carry over from case to case, so each case starts from an
  // emptied output folder and a cleared log. With the automatic folder off, the files land
  // straight in the output folder that is compared.
  void ExpectRuns(Kind kind, const std::vector<RunCase>& cases) {
    m_settings.m_bUnCompressAutoFolder = FALSE;
    for (const RunCase& c : cases) {
      SCOPED_TRACE(c.label);
      std::filesystem::remove_all(OutPath(""));
      std::filesystem::create_directories(OutPath(""));
      m_job.m_context.log.Clear();
      WriteText("t.txt", c.text);
      ExtractAll(kind, "t.txt");
      EXPECT_EQ(FilesUnder(OutPath("")), c.files);
      EXPECT_EQ(Log(), c.log);
    }
  }
};

// In Kind's order, so kKindNames[kind] names each entry.
const Kind kAllKinds[] = {kBase64, kUue, kXxe, kBinHex};
const char* const kKindNames[] = {"Base64", "UUE", "XXE", "BinHex"};

}  // namespace
