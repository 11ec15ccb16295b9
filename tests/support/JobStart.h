// Jobs started as the main window starts them: an extraction or a compression gets
// the request the saved settings make, into the output the test's command chose
// (an extraction the work folder and a password cache beside); a split or a CRC
// list the names in the settings' current folder.
#pragma once

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "CompressRequest.h"
#include "DivideRequest.h"
#include "ExtractRequest.h"
#include "JobSettings.h"
#include "WriterCall.h"

namespace bftest {

inline ExtractRequest ExtractRequestFor(const JobSettings& settings, JobCode nJobCode, const CString* pNames, int nCount,
                                        int nIndex, const CString& strArchivePath, CredentialCache* pCache = NULL) {
  ExtractRequest request = ExtractRequestOf(settings, settings.m_strSettingSelectedFolder, IsSelectedEntryJob(nJobCode));
  request.sources.SetNames(pNames, nCount);
  request.sources.nIndex = nIndex;
  request.strArchivePath = strArchivePath;
  request.strOutputFolder = settings.output.strFolder;
  request.strWorkFolder = theApp.m_szWorkFolder;
  request.passwords.pCache = pCache;
  return request;
}

// A whole-archive request for the one archive of the name; a selected-entry request
// for the entries of the archive, as nOpenMode says.
inline ExtractRequest WholeRequestFor(const JobSettings& settings, const CString& strName,
                                      CredentialCache* pCache = NULL) {
  return ExtractRequestFor(settings, ExtractAllJob(kArchiveZip), &strName, 1, 0, "", pCache);
}
inline ExtractRequest SelectedRequestFor(const JobSettings& settings, const CString* pEntries, int nCount,
                                       const CString& strArchive, short nOpenMode = 2,
                                       CredentialCache* pCache = NULL) {
  ExtractRequest request =
      ExtractRequestFor(settings, ExtractSelectedJob(kArchiveZip), pEntries, nCount, 0, strArchive, pCache);
  request.nOpenMode = nOpenMode;
  return request;
}

// A listing's request and context as the main window gives them from the program's
// settings.
inline ExtractRequest ListingRequest() {
  return ExtractRequestOf(theApp.m_settings, theApp.m_settings.m_strSettingSelectedFolder, FALSE);
}
inline CRunContext& ListingContext() {
  static CRunContext context;
  return context;
}

// A compression of the names from the test command's source into its output.
inline CompressRequest CompressJobRequest(const JobSettings& settings, short nJobCode, const CString* pNames,
                                          int nCount) {
  return CompressRequestFor(settings, pNames, nCount, settings.nSource, nJobCode);
}

// A split of the names into the test command's output, with the saved options.
inline DivideRequest DivideJobRequest(const JobSettings& settings, const CString* pNames, int nCount) {
  DivideRequest request;
  request.sources.strFolder = settings.m_strSettingSelectedFolder;
  request.sources.SetNames(pNames, nCount);
  request.strOutputFolder = settings.output.strFolder;
  request.options = DivideOptionsOf(settings);
  return request;
}

inline CrcListRequest CrcJobRequest(const JobSettings& settings, const CString* pNames, int nCount) {
  CrcListRequest request;
  request.sources.strFolder = settings.m_strSettingSelectedFolder;
  request.sources.SetNames(pNames, nCount);
  return request;
}

inline void StartJob(CArchiveJob& job, JobCode nJobCode, JobSettings* pSettings, CString* pNames, int nCount, int nIndex,
                     const CString& strArchivePath, short nOpenWithChoice) {
  if (IsExtractJob(nJobCode))
    job.StartExtract(nJobCode, ExtractRequestFor(*pSettings, nJobCode, pNames, nCount, nIndex, strArchivePath),
                     nOpenWithChoice);
  else if (IsCompressJob(nJobCode))
    job.StartCompress(nJobCode, CompressJobRequest(*pSettings, nJobCode, pNames, nCount));
  else if (nJobCode == kJobDivide)
    job.StartDivide(DivideJobRequest(*pSettings, pNames, nCount));
  else if (IsCrcListJob(nJobCode))
    job.StartCrcList(nJobCode, CrcJobRequest(*pSettings, pNames, nCount));
  else  // a code no command gives, which the dispatcher runs nothing for
    job.StartExtract(nJobCode, ExtractRequestFor(*pSettings, nJobCode, pNames, nCount, nIndex, strArchivePath),
                     nOpenWithChoice);
}

}  // namespace bftest
