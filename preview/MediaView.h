// The media player and RealAudio views (controls 3003 and 3001): the file's
// picture fills the view, a bar below holds play/pause, stop and the
// position. The player decodes on its own threads and draws into the view's
// own bitmap; nothing leaves the view's window.
#pragma once

#include <afxwin.h>

#include <vector>

#include "win/mediaplayer.h"

class CMediaView : public CWnd {
public:
  enum { kBarHeight = 24 };

  CMediaView() = default;
  ~CMediaView() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Plays a file from its start (the media player's open, the RealAudio
  // control's source). FALSE when nothing could be started: the view then
  // says the file cannot be played.
  BOOL Open(LPCTSTR lpszPath);
  // Plays the files one after another, from the first that can be started; a
  // file that cannot be played is passed over. FALSE when none could be
  // started (an empty list too): the view then says the file cannot be played.
  BOOL OpenList(const std::vector<CString>& files);
  // The file of the list that plays (0 for a single file).
  int ListIndex() const { return m_nListIndex; }
  // Back to the start, paused (the players' stop before they go).
  void Stop();
  void Pause(BOOL bPause);
  // Ends the player; the view stays, black.
  void Close();

  const bfwin::MediaState& State() const { return m_state; }
  // Where the picture is drawn: the client area above the bar.
  CRect PictureRect() const;
  // The position bar's track inside the bar.
  CRect TrackRect() const;
  CRect PlayButtonRect() const;
  CRect StopButtonRect() const;

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPlayerNews(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void DrawPicture();
  void PaintBar(CDC& dc);
  void FreeFrame();
  // Starts the list's files from nFrom on until one starts.
  BOOL OpenFromList(int nFrom);
  BOOL OpenFile(LPCTSTR lpszPath);

  bfwin::MediaPlayer* m_pPlayer = nullptr;
  bfwin::MediaState m_state;
  BOOL m_bOpenFailed = FALSE;
  HBITMAP m_hFrame = NULL;  // the last picture, the size of PictureRect
  void* m_pFrameBits = nullptr;
  CSize m_frameSize;
  BOOL m_bFrameDrawn = FALSE;
  std::vector<CString> m_list;  // a playlist's files; empty for a single file
  int m_nListIndex = 0;
};
