// The Base64 writer: the selected files as Base64 text, either as the attachments of
// a MIME message or as "begin-base64" sections, into one output or one per file.
#pragma once

#include <afx.h>

#include <memory>
#include <string>

#include "ArchiveJob.h"


class CBase64Encoder {
public:
  CBase64Encoder();
  virtual ~CBase64Encoder();

  int CompressAll(const CompressRequest& request, CRunContext& context);
  int CompressEachFile(const CompressRequest& request, CRunContext& context);

  // The type of an attachment, from the extension of its name.
  static CString GetMimeType(const char* lpszName);
  // ISO-2022-JP of a code page 932 name.
  static std::string SjisToJis(const std::string& sjis);
  // The name (UTF-8) as one RFC 2047 encoded word: ISO-2022-JP where the name has
  // a JIS form, else UTF-8, so that no name is ever written as something else.
  static CString MakeEncodedWord(const CString& strName);

  enum { kFormBeginBase64 = 1, kFormMime = 2 };


  short m_nForm = kFormBeginBase64;
  short m_bMultipart = 0;
  short m_bMessageHeaderWritten = 0;
  int m_bJisName = 0;
  CString m_strMessageId;  // also the multipart boundary
  short m_nFileMode = 644;
  short m_nLineLength = 76;

private:
  class Codec;

  void LoadOptions(const TextEncodeOptions& options);
  void NewMessageId();
  // The header text of a file in the chosen form.
  std::string WriteHeader(const std::string& strNameBytes, const CString& strPlainName);
  std::string FinishFile();

  std::unique_ptr<Codec> m_pCodec;
};
