// The tests' view of the main window's state, which the window keeps private:
// Inside(dlg).m_job is the window's own field, to read and to set.
#pragma once

#include "window/MainFilerDlg.h"

// Binds one reference to each listed field of a CMainFilerDlg, so a test reads and writes the
// window's own state through it; the struct holds no state of its own and is only good while that
// window lives. Its reference members make it copyable but not assignable, and it has no default
// constructor, so every object is made from a window.
struct MainFilerDlgAccess {
  // Binds each reference to the field of the same name in dlg, and no value is copied, so a value
  // set through the object is the window's value at once. A field added here needs both a member
  // below and an entry in this list, kept in the members' order, since members are initialised in
  // declaration order whatever the list says.
  explicit MainFilerDlgAccess(CMainFilerDlg& dlg)
      : m_panes(dlg.m_panes),
        m_parts(dlg.m_parts),
        m_commands(dlg.m_commands),
        m_layout(dlg.m_layout),
        m_nFilerMode(dlg.m_nFilerMode),
        m_tray(dlg.m_tray),
        m_menus(dlg.m_menus),
        m_nCloseBoundMs(dlg.m_nCloseBoundMs),
        m_pMemFreeButton(dlg.m_pMemFreeButton),
        m_archiveEntries(dlg.m_archiveEntries),
        m_pListSink(dlg.m_pListSink),
        m_csWatch(dlg.m_csWatch),
        m_csMeter(dlg.m_csMeter),
        m_job(dlg.m_job),
        m_credentials(dlg.m_credentials),
        m_bNoFlatExtract(dlg.m_bNoFlatExtract),
        m_threads(dlg.m_threads),
        m_bSelHasArchive(dlg.m_bSelHasArchive),
        m_bSelHasCrcList(dlg.m_bSelHasCrcList),
        m_bOsSupported(dlg.m_bOsSupported),
        m_bViewZoomed(dlg.m_bViewZoomed),
        m_bMeterRun(dlg.m_bMeterRun),
        m_bInfoPaneFree(dlg.m_bInfoPaneFree),
        m_bWinNT(dlg.m_bWinNT),
        m_bWorkFolderMade(dlg.m_bWorkFolderMade),
        m_szStatus(dlg.m_szStatus),
        m_szOsName(dlg.m_szOsName),
        m_szCpuClock(dlg.m_szCpuClock),
        m_strExtractLabel(dlg.m_strExtractLabel),
        m_strCrcCheckLabel(dlg.m_strCrcCheckLabel),
        m_strShownArchive(dlg.m_strShownArchive),
        m_selection(dlg.m_selection),
        m_strCurFolder(dlg.m_strCurFolder),
        m_strSelName(dlg.m_strSelName),
        m_pSettings(dlg.m_pSettings),
        m_windowBar(dlg.m_windowBar),
        m_folderBar(dlg.m_folderBar),
        m_viewBar(dlg.m_viewBar),
        m_infoPane(dlg.m_infoPane),
        m_viewSplitter(dlg.m_viewSplitter),
        m_listSplitter(dlg.m_listSplitter),
        m_infoLine(dlg.m_infoLine),
        m_statusBar(dlg.m_statusBar),
        m_tooltip(dlg.m_tooltip),
        m_imageList(dlg.m_imageList),
        m_folderIcons(dlg.m_folderIcons),
        m_hIcon(dlg.m_hIcon),
        m_whiteBrush(dlg.m_whiteBrush),
        m_viewPane(dlg.m_viewPane),
        m_meter(dlg.m_meter),
        m_memoryStop(dlg.m_memoryStop),
        m_pfnCloseHung(dlg.m_pfnCloseHung) {}

  // Each type is taken from the window's field by decltype, so it follows a change to that field's
  // type with no edit here, and a field the window drops or renames stops this file compiling. For
  // a field holding a pointer or handle, the reference is to the field itself, so assigning
  // through it replaces what the window holds.
  decltype(CMainFilerDlg::m_panes)& m_panes;
  decltype(CMainFilerDlg::m_parts)& m_parts;
  decltype(CMainFilerDlg::m_commands)& m_commands;
  decltype(CMainFilerDlg::m_layout)& m_layout;
  decltype(CMainFilerDlg::m_nFilerMode)& m_nFilerMode;
  decltype(CMainFilerDlg::m_tray)& m_tray;
  decltype(CMainFilerDlg::m_menus)& m_menus;
  decltype(CMainFilerDlg::m_nCloseBoundMs)& m_nCloseBoundMs;
  decltype(CMainFilerDlg::m_pMemFreeButton)& m_pMemFreeButton;
  decltype(CMainFilerDlg::m_archiveEntries)& m_archiveEntries;
  decltype(CMainFilerDlg::m_pListSink)& m_pListSink;
  decltype(CMainFilerDlg::m_csWatch)& m_csWatch;
  decltype(CMainFilerDlg::m_csMeter)& m_csMeter;
  decltype(CMainFilerDlg::m_job)& m_job;
  decltype(CMainFilerDlg::m_credentials)& m_credentials;
  decltype(CMainFilerDlg::m_bNoFlatExtract)& m_bNoFlatExtract;
  decltype(CMainFilerDlg::m_threads)& m_threads;
  decltype(CMainFilerDlg::m_bSelHasArchive)& m_bSelHasArchive;
  decltype(CMainFilerDlg::m_bSelHasCrcList)& m_bSelHasCrcList;
  decltype(CMainFilerDlg::m_bOsSupported)& m_bOsSupported;
  decltype(CMainFilerDlg::m_bViewZoomed)& m_bViewZoomed;
  decltype(CMainFilerDlg::m_bMeterRun)& m_bMeterRun;
  decltype(CMainFilerDlg::m_bInfoPaneFree)& m_bInfoPaneFree;
  decltype(CMainFilerDlg::m_bWinNT)& m_bWinNT;
  decltype(CMainFilerDlg::m_bWorkFolderMade)& m_bWorkFolderMade;
  decltype(CMainFilerDlg::m_szStatus)& m_szStatus;
  decltype(CMainFilerDlg::m_szOsName)& m_szOsName;
  decltype(CMainFilerDlg::m_szCpuClock)& m_szCpuClock;
  decltype(CMainFilerDlg::m_strExtractLabel)& m_strExtractLabel;
  decltype(CMainFilerDlg::m_strCrcCheckLabel)& m_strCrcCheckLabel;
  decltype(CMainFilerDlg::m_strShownArchive)& m_strShownArchive;
  decltype(CMainFilerDlg::m_selection)& m_selection;
  decltype(CMainFilerDlg::m_strCurFolder)& m_strCurFolder;
  decltype(CMainFilerDlg::m_strSelName)& m_strSelName;
  decltype(CMainFilerDlg::m_pSettings)& m_pSettings;
  decltype(CMainFilerDlg::m_windowBar)& m_windowBar;
  decltype(CMainFilerDlg::m_folderBar)& m_folderBar;
  decltype(CMainFilerDlg::m_viewBar)& m_viewBar;
  decltype(CMainFilerDlg::m_infoPane)& m_infoPane;
  decltype(CMainFilerDlg::m_viewSplitter)& m_viewSplitter;
  decltype(CMainFilerDlg::m_listSplitter)& m_listSplitter;
  decltype(CMainFilerDlg::m_infoLine)& m_infoLine;
  decltype(CMainFilerDlg::m_statusBar)& m_statusBar;
  decltype(CMainFilerDlg::m_tooltip)& m_tooltip;
  decltype(CMainFilerDlg::m_imageList)& m_imageList;
  decltype(CMainFilerDlg::m_folderIcons)& m_folderIcons;
  decltype(CMainFilerDlg::m_hIcon)& m_hIcon;
  decltype(CMainFilerDlg::m_whiteBrush)& m_whiteBrush;
  decltype(CMainFilerDlg::m_viewPane)& m_viewPane;
  decltype(CMainFilerDlg::m_meter)& m_meter;
  decltype(CMainFilerDlg::m_memoryStop)& m_memoryStop;
  decltype(CMainFilerDlg::m_pfnCloseHung)& m_pfnCloseHung;
};

inline MainFilerDlgAccess Inside(CMainFilerDlg& dlg) { return MainFilerDlgAccess(dlg); }
