// The text-encode page "ﾃｷｽﾄｴﾝｺｰﾄﾞ" of the compression option sheet: the options of
// the Base64, UUE, XXE and BinHex writers. The sheet presets the members (each mode
// as its three digits) and reads them back after OK; the page refuses values
// outside their ranges when it is left.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"
#include "resource.h"

class CConfigTextEncode : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigTextEncode)
public:
  enum { IDD = IDD_CONFIG_TEXT_ENCODE };
  enum { kBeginBase64 = 1, kMime = 2 };
  enum { kEnglish = 1, kJapanese = 2 };

  CConfigTextEncode();

  CWnd m_spinLineLength;    // 1197
  CWnd m_spinBase64Owner;   // 1205
  CWnd m_spinBase64Group;   // 1207
  CWnd m_spinBase64Other;   // 1209
  CWnd m_spinUueOwner;      // 1180
  CWnd m_spinUueGroup;      // 1182
  CWnd m_spinUueOther;      // 1184
  CWnd m_spinXxeOwner;      // 1186
  CWnd m_spinXxeGroup;      // 1188
  CWnd m_spinXxeOther;      // 1190

  short m_nBase64Header;    // radios 1176 (1) and 1175 (2)
  short m_nBinHexSign;      // radios 1178 (1) and 1177 (2)
  short m_nLineLength;      // edit 1196, 1-1024
  short m_nUueOwner;        // edit 1179, 0-7
  short m_nUueOther;        // edit 1183
  short m_nUueGroup;        // edit 1181
  short m_nXxeOwner;        // edit 1185
  short m_nXxeOther;        // edit 1189
  short m_nBase64Owner;     // edit 1204
  short m_nBase64Group;     // edit 1206
  short m_nBase64Other;     // edit 1208
  BOOL m_bUueSize;          // check 1211
  BOOL m_bXxeSize;          // check 1212
  BOOL m_bBase64Jis;        // check 1213
  short m_nXxeGroup;        // edit 1187

  CDialogTips m_tips;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnMime();
  afx_msg void OnBeginBase64();
  afx_msg void OnJapanese();
  afx_msg void OnEnglish();

  DECLARE_MESSAGE_MAP()

private:
  // The begin-line mode belongs to the "begin-base64" form, the encoded name to MIME.
  void EnableForForm(short nForm);
};
