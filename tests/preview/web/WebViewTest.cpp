// The web view as the preview pane shows it: local pages with their pictures
// and style sheets drawn where the layout puts them, pages in CP932, web
// addresses fetched with what they name from a server of the test's own, the
// reasons a page is not shown, scrolling, and links handed to the desktop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <afxwin.h>

#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "PageText.h"
#include "WebView.h"
#include "bftest/testing.h"
#include "ximage.h"
#include "win/gdi_surface.h"

namespace fs = std::filesystem;

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

class CPageParent : public CWnd {
public:
  // A borderless pop-up, so that picture and client coordinates agree.
  BOOL CreateAt(int cx, int cy) {
    return CreateEx(0, nullptr, "pages", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr);
  }
};

// A server on a free port of this machine that answers each path with the
// response given for it (status line, headers and body), and 404 otherwise,
// and notes the paths asked for.
class LocalHttpServer {
public:
  explicit LocalHttpServer(std::map<std::string, std::string> responses) : m_responses(std::move(responses)) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_socket, 8) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "no local server";
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    ::shutdown(m_socket, SHUT_RDWR);
    ::close(m_socket);
    m_thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  // The same server by another host name.
  std::string OtherHostUrl(const std::string& path) const {
    return "http://localhost:" + std::to_string(m_port) + path;
  }
  // Adds or changes the response to a path.
  void Answer(const std::string& path, const std::string& response) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responses[path] = response;
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
  }
  int CountOf(const std::string& path) {
    const std::vector<std::string> requests = Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), path));
  }

private:
  void Serve() {
    for (;;) {
      const int client = ::accept(m_socket, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buf[1024];
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos && (n = ::recv(client, buf, sizeof buf, 0)) > 0)
        request.append(buf, static_cast<size_t>(n));
      const size_t from = request.find(' ') + 1, to = request.find(' ', from);
      const std::string path = request.substr(from, to - from);
      std::string response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(path);
        const auto it = m_responses.find(path);
        if (it != m_responses.end()) response = it->second;
      }
      ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }
  std::map<std::string, std::string> m_responses;
  std::mutex m_mutex;
  std::vector<std::string> m_requests;
  int m_socket = -1;
  int m_port = 0;
  std::thread m_thread;
};

std::string Page(const std::string& contentType, const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(bfwin::Utf8ToCp932(utf8, &out));
  return out;
}

// A PNG of one colour.
void WriteSolidPng(const std::string& posixPath, int cx, int cy, COLORREF color) {
  void* bits = nullptr;
  HBITMAP hbm = CreatePictureDib(cx, cy, &bits);
  ASSERT_NE(hbm, nullptr);
  auto* px = static_cast<DWORD*>(bits);
  for (int i = 0; i < cx * cy; i++)
    px[i] = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  fs::create_directories(fs::path(posixPath).parent_path());
  EXPECT_TRUE(bfwin::WriteBitmapPng(hbm, posixPath.c_str()));
  ::DeleteObject(hbm);
}

class WebViewTest : public ::testing::Test {
public:
  // A PNG of one colour as a server sends it.
  std::string SolidPng(int cx, int cy, COLORREF color) {
    const std::string path = m_dir.PosixPath("png/" + std::to_string(++m_nPngs) + ".png");
    WriteSolidPng(path, cx, cy, color);
    return bftest::ReadFileBytes(path);
  }

protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateAt(320, 240));
    ASSERT_TRUE(m_view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &m_parent, 3002));
  }
  void TearDown() override {
    if (m_parent.m_hWnd != NULL) m_parent.DestroyWindow();
    bftest::Pump();
  }

  // Navigates and waits for a fetch, if any, to end.
  void Show(const std::string& url) {
    m_view.Navigate(url.c_str());
    EXPECT_TRUE(bftest::WaitUntil([&] { return !m_view.IsBusy(); }, 60000)) << url;
  }
  // Writes a page into the test's folder and shows it.
  void ShowLocal(const std::string& name, const std::string& html) {
    bftest::WriteFileBytes(m_dir.PosixPath(name), html);
    Show(bftest::WinPathOf(m_dir.PosixPath(name)));
  }
  std::string Text() {
    CString s;
    m_view.GetWindowText(s);
    return static_cast<LPCTSTR>(s);
  }
  bfwin::KRef<bfwin::Surface> Picture(const std::string& name) {
    fs::create_directories(TEST_OUTPUT_DIR);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    const std::string own = path + "." + std::to_string(::GetCurrentProcessId()) + ".part";
    bfwin::KRef<bfwin::Surface> picture;
    if (bftest::WritePng(m_parent.m_hWnd, own)) picture = bfwin::ReadPng(own.c_str());
    std::error_code ec;
    fs::rename(own, path, ec);
    if (!picture) ADD_FAILURE() << "no picture of " << name;
    return picture;
  }
  // The bounding box of the pixels of one colour.
  static CRect Find(const bfwin::KRef<bfwin::Surface>& s, COLORREF color) {
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < s->Height(); y++)
      for (int x = 0; x < s->Width(); x++)
        if (bfwin::ColorFromPixel(s->Pixel(x, y)) == color) {
          box.left = std::min<int>(box.left, x);
          box.top = std::min<int>(box.top, y);
          box.right = std::max<int>(box.right, x + 1);
          box.bottom = std::max<int>(box.bottom, y + 1);
        }
    return box;
  }

  bftest::TempDir m_dir;
  int m_nPngs = 0;
  CPageParent m_parent;
  CWebView m_view;
};

TEST_F(WebViewTest, LocalPageShowsItsPictureAndBoxesWhereTheLayoutPutsThem) {
  WriteSolidPng(m_dir.PosixPath("site/pics/blue.png"), 40, 30, kBlue);
  ShowLocal("site/page.html",
            "<html><body style=\"margin:0\">"
            "<div style=\"background-color:#ff0000;width:50px;height:20px\"></div>"
            "<img src=\"pics/blue.png\"><img src=\"http://127.0.0.1:1/no.png\">"
            "<div style=\"margin-left:100px;border:4px solid #00ff00;width:20px;height:10px\"></div>"
            "</body></html>");
  auto pic = Picture("web-local-page");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(0, 0, 50, 20), Find(pic, kRed));
  // The picture, at its own size, on the line below the red box.
  EXPECT_EQ(CRect(0, 20, 40, 50), Find(pic, kBlue));
  // The border: a frame of 4 pixels round 20 x 10, below the picture's line.
  const CRect green = Find(pic, kGreen);
  EXPECT_EQ(100, green.left);
  EXPECT_EQ(CSize(28, 18), green.Size());
  EXPECT_GE(green.top, 50);
  EXPECT_EQ(RGB(255, 255, 255), bfwin::ColorFromPixel(pic->Pixel(110, green.top + 8)));
}

// A picture whose left half is transparent lets the page's own background show
// there; its right half covers it.
TEST_F(WebViewTest, TransparentPartsOfAPictureShowThePageBehindThem) {
  const std::string png = m_dir.PosixPath("site/half.png");
  fs::create_directories(m_dir.PosixPath("site"));
  std::string log;
  ASSERT_EQ(0, bftest::RunTool("python3 -c \"import struct, sys, zlib\n"
                               "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
                               "struct.pack('>I', zlib.crc32(t + d))\n"
                               "row = b'\\0' + b'\\0\\0\\0\\0' * 20 + b'\\0\\0\\xff\\xff' * 20\n"
                               "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
                               "chunk(b'IHDR', struct.pack('>IIBBBBB', 40, 30, 8, 6, 0, 0, 0)) + "
                               "chunk(b'IDAT', zlib.compress(row * 30)) + chunk(b'IEND', b''))\" '" + png + "'",
                               &log))
      << log;
  ShowLocal("site/page.html",
            "<html><body style=\"margin:0\">"
            "<div style=\"background-color:#ff0000;width:60px;height:40px\"><img src=\"half.png\"></div>"
            "</body></html>");
  auto pic = Picture("web-transparent-picture");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(20, 0, 40, 30), Find(pic, kBlue));
  EXPECT_EQ(kRed, bfwin::ColorFromPixel(pic->Pixel(10, 15))) << "the page shows through";
}

// A local page's style sheets are read from this machine as its pictures are:
// the sheet it links to, the sheet that one imports (which imports the first
// again), and the picture a sheet names relative to its own folder; not one
// named by a web address, nor one larger than a page needs.
TEST_F(WebViewTest, LocalPagesTakeTheirStyleSheetsAndWhatTheyImport) {
  WriteSolidPng(m_dir.PosixPath("site/css/pics/blue.png"), 40, 30, kBlue);
  bftest::WriteFileBytes(m_dir.PosixPath("site/css/look.css"),
                         "@import \"more.css\";\n#a { background-color: #ff0000; width: 50px; height: 20px }");
  bftest::WriteFileBytes(m_dir.PosixPath("site/css/more.css"),
                         "@import url(look.css);\n"
                         "#b { background-color: #00ff00; width: 30px; height: 10px }\n"
                         "#c { background-image: url(pics/blue.png); width: 40px; height: 30px }");
  bftest::WriteFileBytes(m_dir.PosixPath("site/big.css"),
                         "#a { background-color: #ff0000; width: 50px; height: 20px }" + std::string(3 << 20, ' '));
  struct Case {
    const char* name;
    std::string href;
    bool bRead;
  } cases[] = {
      {"relative", "css/look.css", true},
      {"file-url", "file://" + m_dir.PosixPath("site/css/look.css"), true},
      {"none", "", false},
      {"web-address", "http://127.0.0.1:1/css/look.css", false},
      {"too-large", "big.css", false},
  };
  for (const Case& c : cases) {
    ShowLocal("site/page.html",
              "<html><head>" +
                  (c.href.empty() ? std::string() : "<link rel=\"stylesheet\" href=\"" + c.href + "\">") +
                  "</head><body style=\"margin:0\"><div id=\"a\"></div><div id=\"b\"></div>"
                  "<div id=\"c\"></div></body></html>");
    auto pic = Picture(std::string("web-local-sheet-") + c.name);
    ASSERT_TRUE(pic);
    if (!c.bRead) {
      EXPECT_EQ(INT_MAX, Find(pic, kRed).left) << c.href;
      EXPECT_EQ(INT_MAX, Find(pic, kGreen).left) << c.href;
      EXPECT_EQ(INT_MAX, Find(pic, kBlue).left) << c.href;
      continue;
    }
    EXPECT_EQ(CRect(0, 0, 50, 20), Find(pic, kRed)) << c.href;
    EXPECT_EQ(CRect(0, 20, 30, 30), Find(pic, kGreen)) << c.href;
    EXPECT_EQ(CRect(0, 30, 40, 60), Find(pic, kBlue)) << c.href;
  }
}

// Each border style on a box of 6-pixel borders: along the top band, which
// pixels of its outer row are border; across it, whether its middle is; and
// for the styles that shade their sides, the shade of each side's outer and
// inner half at its middle ('L' the lighter, 'D' the darker, '-' not checked).
TEST_F(WebViewTest, BorderStylesAreDrawnAsTheyLook) {
  const COLORREF kDarkGreen = RGB(0, 170, 0), kDarkGrey = RGB(77, 77, 77), kLightGrey = RGB(179, 179, 179);
  struct Case {
    const char* style;
    const char* color;
    COLORREF light, dark;
    bool bGaps;          // along the band
    bool bHollow;        // across it
    const char* shades;  // top, right, bottom, left: outer half, then inner half
  } cases[] = {
      {"solid", "#00ff00", kGreen, kGreen, false, false, "LLLLLLLL"},
      {"dotted", "#00ff00", kGreen, kGreen, true, false, "--------"},
      {"dashed", "#00ff00", kGreen, kGreen, true, false, "--------"},
      {"double", "#00ff00", kGreen, kGreen, false, true, "LLLLLLLL"},
      {"inset", "#00ff00", kGreen, kDarkGreen, false, false, "DDLLLLDD"},
      {"outset", "#00ff00", kGreen, kDarkGreen, false, false, "LLDDDDLL"},
      {"groove", "#00ff00", kGreen, kDarkGreen, false, false, "DLLDLDDL"},
      {"ridge", "#00ff00", kGreen, kDarkGreen, false, false, "LDDLDLLD"},
      // Black has no darker shade: it is drawn in two greys.
      {"inset", "#000000", kLightGrey, kDarkGrey, false, false, "DDLLLLDD"},
      {"ridge", "#000000", kLightGrey, kDarkGrey, false, false, "LDDLDLLD"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.style) + " " + c.color;
    ShowLocal("border.html",
              std::string("<html><body style=\"margin:0\"><div style=\"margin:10px;border:6px ") +
                  c.style + " " + c.color + ";width:100px;height:20px\"></div></body></html>");
    auto pic = Picture("web-border-" + std::string(c.style) + (std::string(c.color) == "#000000" ? "-black" : ""));
    ASSERT_TRUE(pic);
    const CRect box = Find(pic, c.light) | Find(pic, c.dark);
    ASSERT_EQ(CSize(112, 32), box.Size()) << what;
    auto inBorder = [&](int x, int y) {
      const COLORREF at = bfwin::ColorFromPixel(pic->Pixel(x, y));
      return at == c.light || at == c.dark;
    };
    int nBorder = 0;
    for (int x = box.left; x < box.right; x++) nBorder += inBorder(x, box.top);
    EXPECT_EQ(c.bGaps, nBorder < box.Width()) << what << ": " << nBorder << " of the band's pixels";
    EXPECT_EQ(c.bHollow, !inBorder(box.left + 50, box.top + 3)) << what;
    const CPoint mid = box.CenterPoint();
    // Depth 1 lies in the outer half of each band, depth 4 in the inner.
    const CPoint at[8] = {{mid.x, box.top + 1},        {mid.x, box.top + 4},        {box.right - 2, mid.y},
                          {box.right - 5, mid.y},      {mid.x, box.bottom - 2},     {mid.x, box.bottom - 5},
                          {box.left + 1, mid.y},       {box.left + 4, mid.y}};
    for (int i = 0; i < 8; i++) {
      if (c.shades[i] == '-') continue;
      EXPECT_EQ(c.shades[i] == 'L' ? c.light : c.dark, bfwin::ColorFromPixel(pic->Pixel(at[i].x, at[i].y)))
          << what << ": side " << i / 2 << (i % 2 != 0 ? " inner" : " outer");
    }
    // The sides meet on the diagonal: near the top right corner, the top's shade
    // above it and the right's below.
    if (c.shades[0] != '-') {
      EXPECT_EQ(c.shades[0] == 'L' ? c.light : c.dark, bfwin::ColorFromPixel(pic->Pixel(box.right - 5, box.top + 1)))
          << what;
      EXPECT_EQ(c.shades[2] == 'L' ? c.light : c.dark, bfwin::ColorFromPixel(pic->Pixel(box.right - 2, box.top + 4)))
          << what;
    }
  }
}

// Rounded corners on a 112 x 52 box: every pixel well outside a corner's
// curve shows the page, every one well inside the border's inner curve the
// box's fill, whatever the border's style; radii too large for the box are
// scaled down all alike (200 pixels to 26 here, half the box's height). The
// ring is checked on each style's diagonal at the top left and bottom right
// corners at depths 1, 3 and 4.5 of its 6 pixels ('L' the lighter shade, 'D'
// the darker, 'F' the fill showing through, '-' not checked).
TEST_F(WebViewTest, RoundedCornersCutBordersAndBackgrounds) {
  const COLORREF kDarkGreen = RGB(0, 170, 0), kWhite = RGB(255, 255, 255);
  WriteSolidPng(m_dir.PosixPath("tile.png"), 10, 10, kBlue);
  struct Case {
    const char* name;
    std::string style;
    int border;
    int rx[4], ry[4];  // clockwise from the top left, as drawn
    const char* ring;  // top left at depths 1, 3, 4.5, then bottom right
  } cases[] = {
      {"solid", "border:6px solid #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "LLLLLL"},
      {"dotted", "border:6px dotted #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "------"},
      {"dashed", "border:6px dashed #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "------"},
      {"double", "border:6px double #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "LFLLFL"},
      {"inset", "border:6px inset #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "DDDLLL"},
      {"outset", "border:6px outset #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "LLLDDD"},
      {"groove", "border:6px groove #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "DDLLLD"},
      {"ridge", "border:6px ridge #00ff00;border-radius:20px", 6, {20, 20, 20, 20}, {20, 20, 20, 20}, "LLDDDL"},
      {"unequal", "border:6px solid #00ff00;border-radius:40px 10px 24px 4px / 20px 30px 16px 12px", 6,
       {40, 10, 24, 4}, {20, 30, 16, 12}, "------"},
      {"too-large", "border:6px solid #00ff00;border-radius:200px", 6, {26, 26, 26, 26}, {26, 26, 26, 26}, "------"},
      {"picture", "background-color:transparent;background-image:url(tile.png);border-radius:20px", 0,
       {20, 20, 20, 20}, {20, 20, 20, 20}, "------"},
  };
  for (const Case& c : cases) {
    ShowLocal("round.html", "<html><body style=\"margin:0\"><div style=\"margin:10px;background-color:#0000ff;" +
                                c.style + ";width:" + std::to_string(112 - 2 * c.border) +
                                "px;height:" + std::to_string(52 - 2 * c.border) + "px\"></div></body></html>");
    auto pic = Picture("web-round-" + std::string(c.name));
    ASSERT_TRUE(pic);
    const CRect box = Find(pic, kBlue) | Find(pic, kGreen) | Find(pic, kDarkGreen);
    ASSERT_EQ(CSize(112, 52), box.Size()) << c.name;
    auto at = [&](double x, double y) {
      return bfwin::ColorFromPixel(pic->Pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
    };
    for (int corner = 0; corner < 4; corner++) {
      const bool bRight = corner == 1 || corner == 2, bBottom = corner >= 2;
      const int rx = c.rx[corner], ry = c.ry[corner];
      const double cx = bRight ? box.right - rx : box.left + rx, cy = bBottom ? box.bottom - ry : box.top + ry;
      // How far out of an ellipse round the corner's centre a pixel's middle is (1 on it).
      auto reach = [&](int x, int y, double ex, double ey) {
        const double dx = (x + 0.5 - cx) / ex, dy = (y + 0.5 - cy) / ey;
        return dx * dx + dy * dy;
      };
      const int irx = rx - c.border - 1, iry = ry - c.border - 1;
      int nOutside = 0, nInside = 0;
      for (int y = bBottom ? box.bottom - ry : box.top; y < (bBottom ? box.bottom : box.top + ry); y++)
        for (int x = bRight ? box.right - rx : box.left; x < (bRight ? box.right : box.left + rx); x++) {
          const COLORREF v = bfwin::ColorFromPixel(pic->Pixel(x, y));
          if (reach(x, y, rx + 1, ry + 1) > 1 && v != kWhite) nOutside++;
          if (irx > 0 && iry > 0 && reach(x, y, irx, iry) < 1 && v != kBlue) nInside++;
        }
      EXPECT_EQ(0, nOutside) << c.name << ": corner " << corner << " drawn outside its curve";
      EXPECT_EQ(0, nInside) << c.name << ": corner " << corner << " not filled inside its curve";
    }
    const double depths[3] = {1, 3, 4.5};
    for (int i = 0; i < 6; i++) {
      if (c.ring[i] == '-') continue;
      const double out = (c.rx[0] - depths[i % 3]) / std::sqrt(2.0);
      const COLORREF v = i < 3 ? at(box.left + c.rx[0] - out, box.top + c.ry[0] - out)
                               : at(box.right - c.rx[2] + out, box.bottom - c.ry[2] + out);
      const COLORREF want = c.ring[i] == 'L' ? kGreen : c.ring[i] == 'D' ? kDarkGreen : kBlue;
      EXPECT_EQ(want, v) << c.name << (i < 3 ? ": top left" : ": bottom right") << " at depth " << depths[i % 3];
    }
  }
}

// Borders far larger than the pane (a page may give any length), square or
// rounded, are drawn as far as they show: the page comes up with its top drawn.
TEST_F(WebViewTest, BordersLargerThanThePaneDrawWhatShows) {
  WriteSolidPng(m_dir.PosixPath("tile.png"), 10, 10, kBlue);
  ShowLocal("huge.html",
            "<html><body style=\"margin:0\">"
            "<div style=\"border:2px dotted #00ff00;width:100px;height:300000000px\"></div>"
            "<div style=\"border:2px dashed #00ff00;width:300000000px;height:10px\"></div>"
            "<div style=\"border-style:inset;border-width:200000000px 8px;border-color:#ff0000;"
            "width:10px;height:10px\"></div>"
            "<div style=\"border:3px double #00ff00;border-radius:100000000px;background:url(tile.png) #0000ff;"
            "width:300000000px;height:300000000px\"></div>"
            "<div style=\"border:3px dashed #00ff00;border-radius:100000000px;width:300000000px;height:10px\"></div>"
            "</body></html>");
  auto pic = Picture("web-border-huge");
  ASSERT_TRUE(pic);
  EXPECT_EQ(kGreen, bfwin::ColorFromPixel(pic->Pixel(0, 0)));
  m_view.SendMessage(WM_KEYDOWN, VK_END, 0);
  EXPECT_TRUE(Picture("web-border-huge-end"));
}

TEST_F(WebViewTest, JapanesePagesShowTheirTitleWhateverTheyAreWrittenIn) {
  const std::string title = "日本語のﾍﾟｰｼﾞ";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CP932 named", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                      "<title>" + Sjis(title) + "</title></head><body>" + Sjis("本文") + "</body></html>"},
      {"CP932 unnamed", "<html><head><title>" + Sjis(title) + "</title></head><body></body></html>"},
      {"UTF-8", "<html><head><title>" + title + "</title></head><body></body></html>"},
  };
  for (const Case& c : cases) {
    ShowLocal("page.html", c.bytes);
    EXPECT_EQ(title, Text()) << c.what;
    EXPECT_EQ("", std::string(m_view.GetStatusText())) << c.what;
  }
}

TEST_F(WebViewTest, WebAddressesAreFetchedAndShown) {
  const std::string body = "<html><head><title>" + Sjis("遠くのﾍﾟｰｼﾞ") +
                           "</title></head><body style=\"margin:0\">"
                           "<div style=\"background-color:#0000ff;width:60px;height:25px\"></div></body></html>";
  LocalHttpServer server({
      {"/page", Page("text/html; charset=Shift_JIS", body)},
      {"/moved", "HTTP/1.0 302 Found\r\nLocation: /page\r\nContent-Length: 0\r\n\r\n"},
      {"/to-file", "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"},
      {"/huge", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000000\r\n\r\n<html>"},
  });
  struct Case {
    std::string path;
    std::string text;  // the view's text: the title, or the start of the reason
  } cases[] = {
      {"/page", "遠くのﾍﾟｰｼﾞ"},
      {"/moved", "遠くのﾍﾟｰｼﾞ"},
      {"/to-file", "ﾍﾟｰｼﾞを取得できませんでした: "},
      {"/huge", "ﾍﾟｰｼﾞが大きすぎます"},
      {"/missing", "ﾍﾟｰｼﾞを取得できませんでした: ｻｰﾊﾞｰの応答 404"},
  };
  for (const Case& c : cases) {
    Show(server.Url(c.path));
    EXPECT_EQ(0u, Text().rfind(c.text, 0)) << c.path << ": " << Text();
  }
  Show(server.Url("/page"));
  auto pic = Picture("web-fetched-page");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(0, 0, 60, 25), Find(pic, kBlue));
}

// A fetched page comes with its style sheets, what they import (relative to
// themselves) and its pictures, from its own server only: not from another
// host name, even of the same machine, nor where a redirect leads off it. What
// does not come (refused, missing) leaves the page shown without it.
TEST_F(WebViewTest, FetchedPagesComeWithTheStyleSheetsAndPicturesOfTheirServer) {
  const std::string css = "text/css";
  LocalHttpServer server({
      {"/site/css/style.css",
       Page(css, "@import url(more.css);\n#a { background-color: #ff0000; width: 50px; height: 20px }")},
      {"/site/css/more.css",
       Page(css, "@import \"style.css\";\n#c { background-image: url(bg.png); width: 40px; height: 30px }")},
      {"/site/css/bg.png", Page("image/png", SolidPng(40, 30, kBlue))},
      {"/pics/green.png", Page("image/png", SolidPng(20, 20, kGreen))},
      {"/pics/other.png", Page("image/png", SolidPng(20, 20, kGreen))},
      {"/css/other.css", Page(css, "body { background-color: #ff0000 }")},
  });
  server.Answer("/away.png", "HTTP/1.0 302 Found\r\nLocation: " + server.OtherHostUrl("/pics/other.png") +
                                 "\r\nContent-Length: 0\r\n\r\n");
  server.Answer("/site/page.html",
                Page("text/html", "<html><head><link rel=\"stylesheet\" href=\"css/style.css\">"
                                  "<link rel=\"stylesheet\" href=\"" + server.OtherHostUrl("/css/other.css") +
                                      "\"></head><body style=\"margin:0\"><div id=\"a\"></div><div id=\"c\"></div>"
                                      "<img src=\"/pics/green.png\"><img src=\"" +
                                      server.OtherHostUrl("/pics/other.png") + "\"><img src=\"/away.png\"><img src=\"../missing.png\">"
                                      "<img src=\"http://127.0.0.1:1/refused.png\"></body></html>"));
  Show(server.Url("/site/page.html"));
  auto pic = Picture("web-fetched-styled-page");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(0, 0, 50, 20), Find(pic, kRed));
  EXPECT_EQ(CRect(0, 20, 40, 50), Find(pic, kBlue));
  const CRect green = Find(pic, kGreen);
  EXPECT_EQ(CSize(20, 20), green.Size()) << "the other host's picture is not shown";
  EXPECT_GE(green.top, 50);
  for (const char* path : {"/site/css/style.css", "/site/css/more.css", "/site/css/bg.png", "/pics/green.png",
                           "/away.png", "/missing.png"})
    EXPECT_EQ(1, server.CountOf(path)) << path;
  EXPECT_EQ(0, server.CountOf("/pics/other.png"));
  EXPECT_EQ(0, server.CountOf("/css/other.css"));
  EXPECT_EQ(7u, server.Requests().size()) << "the page and the six above, each once";
}

// However much a page names, what is fetched for it stays within a page's
// limits: so many requests, and no more bytes together than one page may
// have; the page itself still shows.
TEST_F(WebViewTest, WhatAFetchedPageNamesIsFetchedWithinItsLimits) {
  // Pictures padded past their end, which the decoder does not read.
  const std::string pad(5 << 20, '\0');
  LocalHttpServer server({
      {"/big-red.png", Page("image/png", SolidPng(20, 20, kRed) + pad)},
      {"/big-green.png", Page("image/png", SolidPng(20, 20, kGreen) + pad)},
      {"/blue.png", Page("image/png", SolidPng(20, 20, kBlue))},
  });
  std::string many;
  for (int i = 0; i < 100; i++) many += "<img src=\"/n" + std::to_string(i) + ".png\">";
  server.Answer("/bytes.html", Page("text/html", "<html><body style=\"margin:0\"><img src=\"big-red.png\">"
                                                 "<img src=\"big-green.png\"><img src=\"blue.png\"></body></html>"));
  server.Answer("/many.html", Page("text/html", "<html><head><title>many</title></head><body>" + many +
                                                    "<img src=\"blue.png\"></body></html>"));
  Show(server.Url("/bytes.html"));
  auto pic = Picture("web-fetched-bytes-limit");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CSize(20, 20), Find(pic, kRed).Size());
  EXPECT_EQ(INT_MAX, Find(pic, kGreen).left) << "past the bytes a page may have";
  EXPECT_EQ(CSize(20, 20), Find(pic, kBlue).Size()) << "a small one still fits";

  Show(server.Url("/many.html"));
  EXPECT_EQ("many", Text());
  const std::vector<std::string> requests = server.Requests();
  // The two pages, and at most 64 requests for what they name.
  EXPECT_EQ(4 + 64 + 1, static_cast<int>(requests.size()));
  EXPECT_EQ(0, server.CountOf("/n64.png"));
  EXPECT_EQ(1, server.CountOf("/blue.png")) << "the later page's pictures are past the count";
}

std::string Base64Lines(const std::string& bytes) {
  const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
    out += abc[v >> 18 & 63];
    out += abc[v >> 12 & 63];
    out += i + 1 < bytes.size() ? abc[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    if ((i / 3 + 1) % 19 == 0) out += "\r\n";  // 76 characters a line
  }
  return out + "\r\n";
}

// Quoted-printable as Chromium writes it: '=' escaped, lines broken softly at 76.
std::string QuotedPrintable(const std::string& text) {
  std::string out, line;
  for (char c : text) {
    const std::string piece = c == '=' ? "=3D" : std::string(1, c);
    if (line.size() + piece.size() > 75) {
      out += line + "=\r\n";
      line.clear();
    }
    line += piece;
  }
  return out + line + "\r\n";
}

// A page saved whole as a browser saves it ("Save as single file"): the page
// in quoted-printable, its style sheet and pictures in base64, each named by
// its web address, one by its Content-ID. They all show, from the file alone:
// the server the page came from is never asked.
TEST_F(WebViewTest, SavedPagesShowWhatTheyWereSavedWith) {
  LocalHttpServer server({});
  const std::string site = server.Url("/site/");
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>保存したページ</title>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"css/look.css\"></head>"
      "<body style=\"margin:0\"><div id=\"a\"></div><img src=\"pics/blue.png\"><img src=\"cid:green-1@mhtml.blink\">"
      "<img src=\"http://127.0.0.1:1/not-saved.png\"><div id=\"b\"></div></body></html>";
  const std::string boundary = "----MultipartBoundary--Yx9VpZbE7qPLnQ4fJw3m----";
  auto part = [&](const std::string& headers, const std::string& body) {
    return "--" + boundary + "\r\n" + headers + "\r\n" + body;
  };
  const std::string mhtml =
      "From: <Saved by Blink>\r\nSnapshot-Content-Location: " + site +
      "\r\nSubject: =?utf-8?Q?=E4=BF=9D=E5=AD=98?=\r\nDate: Thu, 17 Dec 2026 01:00:00 -0000\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n\r\n" +
      part("Content-Type: text/html\r\nContent-ID: <frame-0@mhtml.blink>\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: " + site + "\r\n",
           QuotedPrintable(html)) +
      part("Content-Type: text/css\r\nContent-Transfer-Encoding: quoted-printable\r\nContent-Location: " + site +
               "css/look.css\r\n",
           QuotedPrintable("@charset \"utf-8\";\r\n#a { background-color: #ff0000; width: 50px; height: 20px }\r\n"
                           "#b { width: 30px; height: 10px; background-image: url(\"../pics/blue.png\") }\r\n")) +
      part("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + site +
               "pics/blue.png\r\n",
           Base64Lines(SolidPng(40, 30, kBlue))) +
      part("Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <green-1@mhtml.blink>\r\n"
           "Content-Location: cid:green-1@mhtml.blink\r\n",
           Base64Lines(SolidPng(20, 20, kGreen))) +
      "--" + boundary + "--\r\n";
  ShowLocal("saved/page.mhtml", mhtml);
  EXPECT_EQ("保存したページ", Text());
  auto pic = Picture("web-saved-page");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(0, 0, 50, 20), Find(pic, kRed));
  const CRect green = Find(pic, kGreen);
  EXPECT_EQ(40, green.left);
  EXPECT_EQ(CSize(20, 20), green.Size());
  // The picture, and the sheet's background of it below.
  const CRect blue = Find(pic, kBlue);
  EXPECT_EQ(CRect(0, 20, 40, blue.bottom), blue);
  EXPECT_GE(blue.bottom, 60);
  EXPECT_TRUE(server.Requests().empty());

  // A .mht that is no message is the page it holds.
  ShowLocal("plain.mht", "<html><head><title>plain</title></head><body>x</body></html>");
  EXPECT_EQ("plain", Text());
}

// An XML document shows as its indented text, its tags coloured, with the
// text of its <title> as the page's title.
TEST_F(WebViewTest, XmlDocumentsShowAsTheirIndentedText) {
  bftest::WriteFileBytes(m_dir.PosixPath("feed.xml"),
                         Sjis("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"
                              "<rss version=\"2.0\"><channel><title>お知らせ</title>"
                              "<item><title>one</title><link>http://127.0.0.1:1/</link></item>"
                              "<item><description>two\nlines</description></item></channel></rss>"));
  Show(bftest::WinPathOf(m_dir.PosixPath("feed.xml")));
  EXPECT_EQ("お知らせ", Text());
  EXPECT_GT(m_view.GetPageHeight(), 100);
  auto pic = Picture("web-xml");
  ASSERT_TRUE(pic);
  // The tags' colour, the first at the page's left, later ones indented.
  const CRect tags = Find(pic, RGB(0x80, 0, 0));
  EXPECT_LT(tags.left, 12);
  EXPECT_GT(tags.Height(), 100);
}

// An Internet shortcut may name a local page by a file: address; it shows as
// the page's own path does. Another machine's file is not opened.
TEST_F(WebViewTest, FileAddressesOfLocalPagesShowThePage) {
  WriteSolidPng(m_dir.PosixPath("site/blue.png"), 40, 30, kBlue);
  bftest::WriteFileBytes(m_dir.PosixPath("site/my page.html"),
                         "<html><head><title>local</title></head><body style=\"margin:0\"><img src=\"blue.png\">"
                         "</body></html>");
  std::string url = "file://" + m_dir.PosixPath("site/my%20page.html");
  Show(url);
  EXPECT_EQ("local", Text());
  auto pic = Picture("web-file-address");
  ASSERT_TRUE(pic);
  EXPECT_EQ(CRect(0, 0, 40, 30), Find(pic, kBlue));
  Show("file://localhost" + m_dir.PosixPath("site/my%20page.html") + "#top");
  EXPECT_EQ("local", Text());
  Show("file://server/share/page.html");
  EXPECT_EQ(0u, Text().rfind("http と https 以外のｱﾄﾞﾚｽは開きません: ", 0)) << Text();
}

TEST_F(WebViewTest, WhatIsNotShownIsSaidInOneLine) {
  struct Case {
    const char* url;
    const char* start;
  } cases[] = {
      // Port 1 of this machine takes no connection.
      {"http://127.0.0.1:1/", "ﾍﾟｰｼﾞを取得できませんでした: "},
      {"ftp://example.org/", "http と https 以外のｱﾄﾞﾚｽは開きません: ftp://example.org/"},
      {"javascript:alert(1)", "http と https 以外のｱﾄﾞﾚｽは開きません: javascript:alert(1)"},
      {"file:///etc/passwd", "http と https 以外のｱﾄﾞﾚｽは開きません: file:///etc/passwd"},
      {"C:\\no such folder\\page.html", "ﾌｧｲﾙを読めません: C:\\no such folder\\page.html"},
  };
  for (const Case& c : cases) {
    Show(c.url);
    EXPECT_EQ(0u, Text().rfind(c.start, 0)) << c.url << ": " << Text();
    EXPECT_EQ(std::string::npos, Text().find_first_of("\r\n")) << c.url;
    EXPECT_EQ(0, m_view.GetPageHeight()) << c.url;
    if (c.url == cases[0].url) { EXPECT_TRUE(Picture("web-unreachable")); }
  }
  // An empty address is an empty page.
  Show("");
  EXPECT_EQ("", Text());
}

TEST_F(WebViewTest, LongPagesScrollWithTheWheelAndTheKeys) {
  ShowLocal("long.html", "<html><body style=\"margin:0\"><div style=\"height:2000px\"></div></body></html>");
  CRect rc;
  m_view.GetClientRect(&rc);
  ASSERT_EQ(2000, m_view.GetPageHeight());
  struct Step {
    UINT msg;
    WPARAM wParam;
    int top;
  } steps[] = {
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 60},
      {WM_KEYDOWN, VK_DOWN, 80},
      {WM_KEYDOWN, VK_NEXT, 80 + rc.Height()},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 20 + rc.Height()},
      {WM_KEYDOWN, VK_END, 2000 - rc.Height()},
      {WM_KEYDOWN, VK_DOWN, 2000 - rc.Height()},
      {WM_VSCROLL, SB_LINEUP, 1980 - rc.Height()},
      {WM_KEYDOWN, VK_HOME, 0},
      {WM_KEYDOWN, VK_UP, 0},
  };
  for (const Step& s : steps) {
    m_view.SendMessage(s.msg, s.wParam, 0);
    EXPECT_EQ(s.top, m_view.GetScrollTop()) << s.msg << " " << s.wParam;
  }
}

// A page longer than a preview lays out shows its beginning, with its title,
// and a line after the last of it saying that the preview ends there; what
// lies past the cut is not laid out.
TEST_F(WebViewTest, APageTooLongForAPreviewShowsItsBeginningAndSaysWhereItEnds) {
  const size_t kRows = web::kMaxPreviewPagePieces / 3 + 100;  // a tag, a word and a tag each
  std::string page = "<html><head><title>長いﾍﾟｰｼﾞ</title></head><body style=\"margin:0\">";
  for (size_t i = 0; i < kRows; i++) page += "<div style=\"height:1px;overflow:hidden\">x</div>";
  page += "<div style=\"background-color:#ff0000;height:20px\"></div></body></html>";
  m_view.MoveWindow(0, 0, 180, 240);  // as narrow as the preview pane may be
  ShowLocal("long.html", page);
  EXPECT_EQ("長いﾍﾟｰｼﾞ", Text());
  EXPECT_LT(m_view.GetPageHeight(), static_cast<int>(kRows)) << "the rows past the cut are not laid out";
  m_view.SendMessage(WM_KEYDOWN, VK_END, 0);
  auto pic = Picture("web-page-cut");
  ASSERT_TRUE(pic);
  const CRect line = Find(pic, RGB(0xff, 0xff, 0xe1));
  EXPECT_GT(line.Height(), 10) << "the line that says so";
  EXPECT_EQ(INT_MAX, Find(pic, kRed).left);
  // Wider than the pane, its text wraps inside its box instead of running
  // past the pane's edge.
  CRect client;
  m_view.GetClientRect(&client);  // the scroll bar's arrows are drawn in black too
  int textRight = INT_MIN;
  for (int y = std::max<int>(line.top, 0); y < line.bottom; y++)
    for (int x = 0; x < client.right; x++)
      if (bfwin::ColorFromPixel(pic->Pixel(x, y)) == RGB(0, 0, 0)) textRight = std::max(textRight, x);
  EXPECT_GT(textRight, line.left) << "the line's text";
  EXPECT_LT(textRight, line.right - 4) << "within the box's padding";

  // A page within the bounds shows whole, without the line.
  ShowLocal("short.html", "<html><body style=\"margin:0\"><div style=\"background-color:#ff0000;height:20px\"></div></body></html>");
  pic = Picture("web-page-whole");
  ASSERT_TRUE(pic);
  const CRect red = Find(pic, kRed);
  EXPECT_EQ(0, red.top);
  EXPECT_EQ(20, red.Height());
  EXPECT_EQ(INT_MAX, Find(pic, RGB(0xff, 0xff, 0xe1)).left);
}

TEST_F(WebViewTest, ClickedLinksOpenInTheDesktopsBrowser) {
  bftest::TempHome home;
  bftest::StandIns stand(home.Dir().PosixPath("stand-ins"));
  stand.Add("xdg-open");
  home.Env().Set("PATH", stand.BinFolder());
  home.Env().Set("XDG_DATA_DIRS", home.Dir().PosixPath("no-share"));
  ShowLocal("links.html",
            "<html><body style=\"margin:0\">"
            "<a href=\"http://example.org/a b?c=1\" style=\"display:block;height:30px\">web</a>"
            "<a href=\"javascript:alert(1)\" style=\"display:block;height:30px\">script</a>"
            "</body></html>");
  auto click = [&](int y) {
    m_view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
    m_view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
  };
  click(40);  // the script's link: nothing starts
  click(10);
  // The address is one argument; the script's link, clicked first, started nothing.
  EXPECT_EQ(std::vector<std::string>{"http://example.org/a b?c=1"}, stand.WaitFor("xdg-open").args);
  EXPECT_FALSE(stand.WasStarted("xdg-open"));
}

}  // namespace
