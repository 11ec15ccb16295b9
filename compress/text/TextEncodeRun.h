// The four text encoders as one format of the writer run (WriterRun.h): all files
// into one output, or one output per file. An encoder supplies its section codec
// and its texts; the run does the frame around them (sizes and limit, same-name
// question, progress, the output file with every write checked, the stop).
//
// The name a section carries is the file name part of its source, in code page 932
// where that page holds it (as the Windows tools that read these files expect),
// else in UTF-8: a decoder writes the file where it finds itself, never into a
// folder the name would make up.
#pragma once

#include <afx.h>

#include <string>

#include "ArchiveJob.h"


namespace textenc {

// One file's section in the encoded text. Begin may refuse the name; everything
// else only appends text.
class CSectionCodec {
public:
  virtual ~CSectionCodec() = default;
  // A new output starts; bMultipart when several files go into it.
  virtual void StartOutput(BOOL bMultipart) {}
  virtual BOOL AcceptsName(const std::string& strNameBytes) const { return TRUE; }
  // strNameBytes is the name as written; strPlainName the UTF-8 file name.
  virtual void Begin(const std::string& strNameBytes, const CString& strPlainName, ULONGLONG nSize,
                     std::string& out) = 0;
  virtual void Encode(const BYTE* pData, size_t nLength, std::string& out) = 0;
  virtual void End(std::string& out) = 0;
};

// The extension and the texts (string ids) of one encoder, each text as shown.
struct RunTexts {
  const char* extension;          // ".b64"
  UINT captionAll;                // followed by the output name and IDS_WRITER_CREATING
  UINT captionEachFile;
  UINT tooLargeAll;
  UINT tooLargeEachFile;
  UINT createFailedAll;           // followed by the run's ending
  UINT createFailedEachFile;
  UINT cannotOpenAll;
  UINT cannotOpenEachFile;
  UINT nameRefused;               // 0 when the codec takes every name
};

int EncodeAll(CSectionCodec& codec, const RunTexts& texts, const CompressRequest& request, CRunContext& context);
int EncodeEachFile(CSectionCodec& codec, const RunTexts& texts, const CompressRequest& request,
                   CRunContext& context);

// The bytes a header holds for a name: the file name part, code page 932 where it
// can be, else UTF-8.
std::string HeaderNameBytes(const CString& strName);

}  // namespace textenc
