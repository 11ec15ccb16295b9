/*
 * Holds the information pane's texts and puts each in its control by id. kFieldIds and m_strFields
 * are parallel arrays, and Field looks up a member by id. The dialog data exchange pushes the
 * members into the controls and then calls FitFields, which picks a font size for each field.
 * OnSize lays the controls out again and refits them. OnInitDialog has to run before FitFields and
 * OnSize do any work, because it fills the fields, sets up the progress bar and creates the white
 * brush that OnCtlColor paints the static controls with.
 */
#include "views/FileInfoPane.h"

#include <iterator>

#include "resource.h"

// Index i here pairs with m_strFields[i]: the id at position i is the control whose text is that
// member.
const UINT CFileInfoPane::kFieldIds[kFieldCount] = {IDC_INFO_TITLE,   IDC_INFO_FORMAT,  IDC_INFO_DATE,
                                                     IDC_INFO_SIZE,    IDC_INFO_DETAIL1, IDC_INFO_DETAIL2,
                                                     IDC_INFO_DETAIL3, IDC_INFO_DETAIL4, IDC_INFO_DETAIL5};

BEGIN_MESSAGE_MAP(CFileInfoPane, CDialog)
ON_WM_SIZE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFileInfoPane::CFileInfoPane() : CDialog(IDD, NULL) {}

// Searches the ids in order. An id that is not a field, such as IDC_INFO_TEXT, gives NULL.
CString* CFileInfoPane::Field(UINT nId) {
  for (int i = 0; i < kFieldCount; i++)
    if (kFieldIds[i] == nId) return &m_strFields[i];
  return NULL;
}

void CFileInfoPane::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INFO_PROGRESS, m_progress);
  for (int i = 0; i < kFieldCount; i++) DDX_Text(pDX, kFieldIds[i], m_strFields[i]);
  DDX_Text(pDX, IDC_INFO_TEXT, m_strText);
  // Refits only when members go into the controls, because only then does the shown text change;
  // reading them back leaves the fonts alone.
  if (!pDX->m_bSaveAndValidate) FitFields();
}

// A field narrower than its text shows it in a smaller size of the pane's
// face, down to a floor, rather than cutting a centred text at both ends.
void CFileInfoPane::FitFields() {
  CFont* pFace = GetFont();
  // Before the window exists, or while it has no font, there is nothing to measure against.
  if (pFace == NULL || m_hWnd == NULL) return;
  // The smaller faces are made once, from the pane's font as it is at the first fit, and then
  // reused.
  if (m_smallerFaces[0].GetSafeHandle() == NULL) {
    LOGFONT lf = {};
    pFace->GetLogFont(&lf);
    // LOGFONT height keeps its sign, which selects character height or cell height. So the size is
    // stepped down on the magnitude and the sign is put back: -12 gives -11, -10 and -9.
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    for (int i = 0; i < kSmallerFaces; i++) {
      LOGFONT small = lf;
      const int h = height - 1 - i;
      small.lfHeight = lf.lfHeight < 0 ? -h : h;
      // A zero width lets the font mapper match the width to the new height.
      small.lfWidth = 0;
      m_smallerFaces[i].CreateFontIndirect(&small);
    }
  }
  CClientDC dc(this);
  for (UINT nId : kFieldIds) {
    CWnd* pField = GetDlgItem(nId);
    if (pField == NULL) continue;
    CString strText;
    pField->GetWindowText(strText);
    CRect rc;
    pField->GetClientRect(&rc);
    CFont* pChosen = pFace;
    // Each step measures with the face chosen so far and only then moves to the next smaller one.
    // Example with a 100 px field: 130 px in the pane's face moves to face 0, 118 px there moves
    // to face 1, and 108 px there moves to face 2. The loop then ends, so the smallest face is the
    // floor even when the text still overflows.
    for (int i = 0; i < kSmallerFaces && TextWidth(dc, pChosen, strText) > rc.Width(); i++) pChosen = &m_smallerFaces[i];
    // SetFont runs only when the face actually changes, so a refit with unchanged text leaves the
    // control as it was.
    if (pField->GetFont() == NULL || pField->GetFont()->GetSafeHandle() != pChosen->GetSafeHandle())
      pField->SetFont(pChosen);
  }
}

int CFileInfoPane::TextWidth(CDC& dc, CFont* pFont, const CString& strText) {
  // Puts the previous font back so the shared DC is left as it was found for the next field.
  CFont* pOld = dc.SelectObject(pFont);
  const int width = dc.GetTextExtent(strText).cx;
  dc.SelectObject(pOld);
  return width;
}

BOOL CFileInfoPane::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape are swallowed here, and OnOK and OnCancel are empty as well, so neither key
  // can close the embedded pane.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CFileInfoPane::OnInitDialog() {
  // Through a whole CString: GCC 12 takes the literal's copy in this loop for an
  // overlapping one (-Wrestrict), falsely.
  for (CString& s : m_strFields) s = CString("-");
  m_strText.Empty();
  CDialog::OnInitDialog();
  m_progress.SetRange(0, 100);
  m_progress.SetStep(1);
  m_progress.SetPos(0);
  // The bar's background is made white to match the brush the static controls are painted with.
  m_progress.SendMessage(PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  return TRUE;
}

void CFileInfoPane::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Size messages can arrive before the progress control is bound, and then there is nothing to
  // place.
  if (m_progress.m_hWnd == NULL) return;
  // Rows are 18 px high with a 1 px gap, at y = 0, 19, 38, 57 and 76. With cx = 300 the left
  // column is 149 px wide and the right one starts at 150 and is 150 px wide. The progress bar
  // then sits at 95 and the free text fills the space from 108 down.
  const int half = cx / 2;
  struct Place {
    UINT id;
    int x, y, w, h;
  };
  const Place places[] = {
      {IDC_INFO_TITLE, 0, 0, cx, 18},          {IDC_INFO_FORMAT, 0, 19, half - 1, 18},
      {IDC_INFO_DATE, 0, 38, half - 1, 18},    {IDC_INFO_SIZE, 0, 57, half - 1, 18},
      {IDC_INFO_DETAIL1, 0, 76, half - 1, 18}, {IDC_INFO_DETAIL2, half, 19, half, 18},
      {IDC_INFO_DETAIL3, half, 38, half, 18},  {IDC_INFO_DETAIL4, half, 57, half, 18},
      {IDC_INFO_DETAIL5, half, 76, half, 18},  {IDC_INFO_PROGRESS, 0, 95, cx, 12},
      {IDC_INFO_TEXT, 0, 108, cx, cy - 108},
  };
  // Emptied while they move, so no text is painted at a passing place.
  CString texts[std::size(places)];
  for (size_t i = 0; i < std::size(places); i++) {
    // The progress bar has no text, so it is left out of the save and restore.
    if (places[i].id == IDC_INFO_PROGRESS) continue;
    GetDlgItemText(places[i].id, texts[i]);
    SetDlgItemText(places[i].id, "");
  }
  for (const Place& p : places) {
    CWnd* pWnd = GetDlgItem(p.id);
    // A pane shorter than 108 px would give the free text a negative height, so it is clamped to
    // zero.
    if (pWnd != NULL) pWnd->MoveWindow(p.x, p.y, p.w, p.h < 0 ? 0 : p.h);
  }
  for (size_t i = 0; i < std::size(places); i++)
    if (places[i].id != IDC_INFO_PROGRESS) SetDlgItemText(places[i].id, texts[i]);
  // The field widths have changed, so the font sizes are chosen again.
  FitFields();
}

HBRUSH CFileInfoPane::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    // Static controls paint transparently over the member white brush. The brush lives as long as
    // the pane, so the returned handle stays valid.
    return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  }
  return hbr;
}
