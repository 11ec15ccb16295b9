/*
 * Makes GCA archives by running the outside GCA program once per archive. BeginRun finds and
 * checks the program and asks for the credential once, keeping its kind and text in members that
 * AddRun puts into every run's arguments. ProgramRuns lays out one run for each archive of the run
 * kind. RunProgram starts each run and turns its exit code into an outcome, with a message when it
 * fails.
 */
#include "GcaCompress.h"

#include <afxwin.h>

#include "BrineFarrowApp.h"
#include "ExternalArchiver.h"
#include "GcaPasswordDlg.h"
#include "UiText.h"
#include "resource.h"

namespace {

// The name without its extension, as the archive's name.
CString WithoutExtension(const CString& strName) {
  // The dot counts only when it follows the last backslash and is not the first character:
  // "dir\file.txt" gives "dir\file", while "a.b\c" and ".gca" stay whole.
  const int nDot = strName.ReverseFind('.');
  const int nSlash = strName.ReverseFind('\\');
  return nDot > nSlash && nDot > 0 ? strName.Left(nDot) : strName;
}

// Drops a single trailing backslash, so "C:\data\" becomes "C:\data".
CString WithoutTrailingBackslash(CString strPath) {
  if (strPath.Right(1) == "\\") strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath;
}

// Opening the file for reading is the only test made; the handle is closed at once.
BOOL CanRead(const CString& strPath) {
  const HANDLE hFile = ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(hFile);
  return TRUE;
}

}  // namespace

CGcaCompress::CGcaCompress() : m_nKind(0) {}
CGcaCompress::~CGcaCompress() = default;

// An nMode outside 1 to 3 adds no command word. The credential's switch and value come before the
// archive and the source, which are always the last two arguments.
void CGcaCompress::BuildArguments(const GcaOptions& options, short nKind, const CString& strCredential,
                                  const CString& strArchive, const CString& strSource, CStringArray& args) {
  args.RemoveAll();
  switch (options.nMode) {
    case 1: args.Add("n"); break;
    case 2: args.Add("a"); break;
    case 3: args.Add("s"); break;
    default: break;
  }
  if (options.bOptimize) args.Add("-v");
  if (options.bHeader) args.Add("-h");
  if (nKind == CGcaPasswordDlg::kPassword) {
    args.Add("-p");
    args.Add(strCredential);
  } else if (nKind == CGcaPasswordDlg::kKeyFile) {
    args.Add("-k");
    args.Add(CExternalArchiver::PathArgument(strCredential));
  }
  args.Add(CExternalArchiver::PathArgument(strArchive));
  args.Add(CExternalArchiver::PathArgument(strSource));
}

// The dialog comes back until it gives a readable key file or a non-empty password. The choice in
// either message box is not read, so Cancel there also shows the dialog again; only cancelling the
// dialog returns -1.
int CGcaCompress::AskPasswordOrKeyFile(const GcaOptions& options) {
  // Cleared first, so with bPassword off BuildArguments adds no credential.
  m_nKind = 0;
  m_strCredential.Empty();
  if (!options.bPassword) return 0;
  for (;;) {
    CGcaPasswordDlg dlg;
    dlg.m_strPrompt = UiText(IDS_GCA_WRITER_PASSWORD_PROMPT);
    if (dlg.DoModal() != IDOK) return -1;
    if (dlg.m_nKind == CGcaPasswordDlg::kKeyFile) {
      if (CanRead(dlg.m_strKeyFile)) {
        m_nKind = CGcaPasswordDlg::kKeyFile;
        m_strCredential = dlg.m_strKeyFile;
        return 0;
      }
      AfxMessageBox(IDS_GCA_WRITER_KEY_FILE_FAILED, MB_OKCANCEL);
    } else {
      if (!dlg.m_strPassword.IsEmpty()) {
        m_nKind = CGcaPasswordDlg::kPassword;
        m_strCredential = dlg.m_strPassword;
        return 0;
      }
      AfxMessageBox(IDS_WRITER_PASSWORD_EMPTY, MB_OKCANCEL);
    }
  }
}

const writer::WriterFormat& CGcaCompress::Format() const {
  static const writer::WriterFormat kFormat = [] {
    writer::WriterFormat format;
    format.strExtension = ".gca";
    format.bProgramMade = TRUE;
    format.bFailureEndsRun = TRUE;
    return format;
  }();
  return kFormat;
}

BOOL CGcaCompress::BeginRun(const CompressRequest& request) {
  m_strProgram = CExternalArchiver::FindProgram(request.options.gca.strProgram, CExternalArchiver::kGca);
  if (!CExternalArchiver::CheckProgram(m_strProgram)) return FALSE;
  return AskPasswordOrKeyFile(request.options.gca) == 0;
}

void CGcaCompress::AddRun(const CompressRequest& request, const CString& strArchive, const CString& strSource,
                          std::deque<writer::ProgramRun>& runs) const {
  runs.emplace_back();
  writer::ProgramRun& run = runs.back();
  BuildArguments(request.options.gca, m_nKind, m_strCredential, strArchive, strSource, run.args);
  run.strFolder = request.sources.strFolder;
  run.strArchive = strArchive;
  run.nSources = 1;
}

writer::EntryOutcome CGcaCompress::RunProgram(const CompressRequest&, CRunContext&, const writer::ProgramRun& run) {
  // Standard input is the null device, so a program that asks a question ends
  // instead of waiting for an answer nobody can give.
  int nExit = -1;
  BOOL bStopped = FALSE;
  // When the run is not shown in a window, the program runs with its output captured, in the
  // sources' folder.
  if (!RunShown(m_strProgram, run, nExit, bStopped)) {
    CString strOutput;
    nExit = CExternalArchiver::RunForOutput(m_strProgram, run.args, run.strFolder, strOutput);
  }
  if (bStopped) return writer::kEntryStopped;
  if (nExit == 0) return writer::kEntryWritten;
  // A negative exit means the program never started; any other non-zero exit is reported with its
  // code.
  if (nExit < 0) {
    AfxMessageBox(IDS_GCA_WRITER_START_FAILED, MB_OK);
  } else {
    CString strText;
    strText.Format(IDS_GCA_WRITER_EXIT_FAILED, nExit);
    AfxMessageBox(strText, MB_OK);
  }
  return writer::kEntryTold;
}

BOOL CGcaCompress::ProgramRuns(writer::RunKind kind, const CompressRequest& request,
                               std::deque<writer::ProgramRun>& runs) {
  const CString* pNames = request.sources.names.GetData();
  const int nCount = request.sources.GetCount();
  const int nSource = request.nSource;
  const CString strFolder = request.sources.strFolder;
  const CString& strOutputFolder = request.strOutputFolder;
  const CString& strExtension = Format().strExtension;
  if (kind == writer::kRunEachFolder) {
    // Each archive is named exactly as its folder.
    for (int i = 0; i < nCount; ++i) AddRun(request, strOutputFolder + pNames[i], strFolder + pNames[i], runs);
  } else if (kind == writer::kRunEachFile) {
    for (int i = 0; i < nCount; ++i) {
      // A single file takes the name chosen in the dialog; with more than one, each keeps its own
      // base name.
      const CString strName = nCount == 1 ? request.strOutputName : pNames[i];
      AddRun(request, strOutputFolder + WithoutExtension(strName) + strExtension, strFolder + pNames[i], runs);
    }
  } else if (nSource == writer::kSourcePanes) {
    const CString strNamed = strOutputFolder + WithoutExtension(request.strOutputName) + strExtension;
    for (int i = 0; i < nCount; ++i) {
      const CString strSource = strFolder + pNames[i];
      CString strArchive = strNamed;
      if (nCount > 1) {
        const DWORD dwAttributes = ::GetFileAttributes(strSource);
        const BOOL bFolder = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
        strArchive = strOutputFolder + (bFolder ? pNames[i] : WithoutExtension(pNames[i])) + strExtension;
      }
      AddRun(request, strArchive, strSource, runs);
    }
  } else {
    // For a folder source, the folder itself goes in as one source; otherwise only the first name
    // does.
    const CString strSource =
        nSource == writer::kSourceFolder ? WithoutTrailingBackslash(strFolder) : strFolder + pNames[0];
    AddRun(request, strOutputFolder + WithoutExtension(request.strOutputName) + strExtension, strSource, runs);
  }
  return TRUE;
}
