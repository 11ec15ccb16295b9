// The compress commands: the selected files, the whole current folder, or the
// active pane's items, into an archive the dialog, the desktop, the current
// folder or the configured folder receives.
#pragma once

#include "commands/CommandGroup.h"

struct JobOutput;

class CCompressCommands : public CCommandGroup {
public:
  explicit CCompressCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_jobs(parts.jobs),
        m_pSettings(parts.settings) {}

  // Where a compress or split command writes.
  enum { kCompressToDialog, kCompressToDesktop, kCompressToHere, kCompressToConfigured };
  afx_msg void OnFileCompressSettings();
  afx_msg void OnFileCompressDesktop();
  afx_msg void OnFileCompressHere();
  afx_msg void OnFileCompressDefault();
  afx_msg void OnFolderCompressSettings();
  afx_msg void OnFolderCompressDesktop();
  afx_msg void OnFolderCompressHere();
  afx_msg void OnFolderCompressDefault();
  afx_msg void OnItemCompressSettings();
  afx_msg void OnItemCompressDesktop();
  afx_msg void OnItemCompressHere();
  afx_msg void OnItemCompressDefault();
  void CompressFiles(int nDestination);
  void CompressFolder(int nDestination);
  void CompressPaneItems(int nDestination);
  // The extension the writer of a job code gives its output ("" for none).
  CString CompressExtension(short nJobCode) const;
  // FALSE, after telling the user, when an output the writer will make is one
  // of the sources it reads.
  BOOL CompressOutputsAreNotSources(const JobOutput& output, const CStringArray& names, short nJobCode,
                                    BOOL bEachFile);
  // FALSE, after telling the user, when an archive of the current folder would
  // land inside the tree it is made from; silently when an archive per
  // subfolder is asked of a folder without any.
  BOOL FolderOutputIsOutsideTree(const JobOutput& output, const CStringArray& subfolders, short nJobCode);

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
