/*
 * Fetches a page and then the resources it names, through libcurl on the calling thread. A
 * CWebFetcher keeps one easy handle, which curl_easy_reset clears of options before each request
 * while keeping its open connection. FetchPage must come first: it restarts the time budget, and
 * only on success records pageUrl, which HasBudget requires for FetchResource to do anything.
 * FetchResource then checks the count, bytes, time and cancel flag, and that the address is on the
 * page's server, before every request. It follows redirects itself, one hop at a time. Transfer
 * gathers each body under a byte cap, and the progress callback ends a transfer when the shared
 * cancel flag is set.
 */
#include "WebFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace web {

namespace {

// Long enough for a slow server, short enough that a dead one is reported
// while the user still looks at the pane.
constexpr long kConnectSeconds = 10;
// One span for the page and all its resources together, because TimeLeft counts from the start
// that FetchPage sets.
constexpr long kTotalSeconds = 30;
// Serves as libcurl's redirect limit for the page and as the hop limit in FetchResource.
constexpr long kMaxRedirects = 5;

struct Transfer {
  std::string body;
  // A page gets the full 8 MiB. FetchResource lowers this to the bytes its budget has left.
  size_t maxBytes = kMaxPageBytes;
  bool bTooLarge = false;
  const std::atomic<bool>* pCancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Returning fewer bytes than were handed in makes libcurl stop with a write error. bTooLarge
  // lets FetchPage tell this case apart from other failures. The body keeps what came before the
  // chunk that passed the cap.
  if (t->body.size() + n > t->maxBytes) {
    t->bTooLarge = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return aborts the transfer. pCancel must be set, and both fetches set it before
  // Perform.
  return static_cast<Transfer*>(user)->pCancel->load() ? 1 : 0;
}

// Only s is folded to lower case, so prefix must already be lower case.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address with the bytes no request line may hold (blanks, controls,
// non-ASCII) escaped, as a browser sends what a page writes.
std::string RequestForm(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    // Space becomes %20 and the byte 0xE3 becomes %E3. '%' is left alone, so escapes already in
    // the address stay as written.
    if (b <= 0x20 || b >= 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The URL parser's reading of an address, or null when it is none.
struct ParsedUrl {
  // May be null if curl_url fails, and Parse checks for that.
  CURLU* h = curl_url();
  ~ParsedUrl() { curl_url_cleanup(h); }
  bool Parse(const std::string& url) {
    return h != nullptr && curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  }
  std::string Part(CURLUPart part) const {
    char* s = nullptr;
    if (curl_url_get(h, part, &s, 0) != CURLUE_OK || s == nullptr) return std::string();
    std::string out = s;
    curl_free(s);
    // Lower-cased, which suits the scheme and host, the only parts read here: "Example.COM"
    // becomes "example.com".
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
};

}  // namespace

bool IsFetchableUrl(std::string_view url) {
  return (url.size() > 7 && StartsNoCase(url, "http://")) || (url.size() > 8 && StartsNoCase(url, "https://"));
}

namespace {

bool IsPagesServer(const std::string& pageUrl, const ParsedUrl& url) {
  ParsedUrl page;
  if (!page.Parse(RequestForm(pageUrl))) return false;
  const std::string scheme = url.Part(CURLUPART_SCHEME);
  if (scheme != "https" && (scheme != "http" || page.Part(CURLUPART_SCHEME) == "https")) return false;
  const std::string host = page.Part(CURLUPART_HOST);
  // Only the host is compared, so the port and user name do not matter. A page with no host
  // matches nothing.
  return !host.empty() && host == url.Part(CURLUPART_HOST);
}

}  // namespace

bool IsPagesServer(const std::string& pageUrl, const std::string& url) {
  ParsedUrl parsed;
  // The address must be http(s) and must parse before its server is compared.
  return IsFetchableUrl(url) && parsed.Parse(RequestForm(url)) && IsPagesServer(pageUrl, parsed);
}

struct CWebFetcher::Impl {
  const std::atomic<bool>* pCancel = nullptr;
  CURL* curl = nullptr;
  std::chrono::steady_clock::time_point start;
  // While empty, HasBudget is false, so FetchResource fetches nothing.
  std::string pageUrl;  // the page's own, after redirects; empty until one came
  size_t resourceBytesLeft = kMaxPageBytes;
  int resourcesLeft = kMaxPageResources;

  // Negative once the budget's time is past.
  std::chrono::milliseconds TimeLeft() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(start + std::chrono::seconds(kTotalSeconds) -
                                                                 std::chrono::steady_clock::now());
  }

  // One request, redirects followed by the library when bFollow.
  CURLcode Perform(const std::string& url, CURLU* parsed, bool bFollow, long timeoutMs, Transfer* t, char* errorText) {
    // Every option must be set again after the reset.
    curl_easy_reset(curl);  // keeps the open connection
    // The parse that IsPagesServer approved is sent as it is, so the request goes where the check
    // looked.
    if (parsed != nullptr)
      curl_easy_setopt(curl, CURLOPT_CURLU, parsed);
    else
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, bFollow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The connect limit never exceeds the time left: with 4000 ms left, both limits are 4000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(kConnectSeconds * 1000, timeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Lets libcurl refuse a body whose announced size is over the cap. OnBody catches the rest.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a worker thread: no alarm signals for the resolver
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "BrineFarrow");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t);
    // The transfer-info callback, and so cancelling, runs only with progress turned on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Cleared first, so an empty buffer afterwards means libcurl left no message.
    errorText[0] = '\0';
    return curl_easy_perform(curl);
  }

  std::string Info(CURLINFO info) const {
    char* s = nullptr;
    return curl_easy_getinfo(curl, info, &s) == CURLE_OK && s != nullptr ? std::string(s) : std::string();
  }

};

CWebFetcher::CWebFetcher(const std::atomic<bool>& bCancel) : m_p(new Impl) {
  static std::once_flag once;
  // libcurl's global setup runs once per process, on the first fetcher built.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  m_p->pCancel = &bCancel;
  // May be null. FetchPage and HasBudget both check before the handle is used.
  m_p->curl = curl_easy_init();
  m_p->start = std::chrono::steady_clock::now();
}

CWebFetcher::~CWebFetcher() {
  if (m_p->curl != nullptr) curl_easy_cleanup(m_p->curl);
  delete m_p;
}

FetchedPage CWebFetcher::FetchPage(const std::string& url) {
  FetchedPage page;
  m_p->start = std::chrono::steady_clock::now();
  // Resources stay blocked until this page has been fetched.
  m_p->pageUrl.clear();
  if (!IsFetchableUrl(url)) {
    page.error = "http と https 以外のｱﾄﾞﾚｽは開きません";
    return page;
  }
  if (m_p->curl == nullptr) {
    page.error = "通信の準備ができません";
    return page;
  }
  Transfer t;
  t.pCancel = m_p->pCancel;
  char errorText[CURL_ERROR_SIZE] = "";
  const CURLcode rc = m_p->Perform(url, nullptr, true, kTotalSeconds * 1000, &t, errorText);
  long status = 0;
  curl_easy_getinfo(m_p->curl, CURLINFO_RESPONSE_CODE, &status);
  page.contentType = m_p->Info(CURLINFO_CONTENT_TYPE);
  page.finalUrl = m_p->Info(CURLINFO_EFFECTIVE_URL);

  // Checked first, because a body stopped by OnBody otherwise shows only as a write error.
  if (t.bTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    page.error = "ﾍﾟｰｼﾞが大きすぎます (8 MB まで)";
  } else if (rc != CURLE_OK) {
    page.error = std::string("ﾍﾟｰｼﾞを取得できませんでした: ") + (errorText[0] != '\0' ? errorText : curl_easy_strerror(rc));
  } else if (status >= 400) {
    page.error = "ﾍﾟｰｼﾞを取得できませんでした: ｻｰﾊﾞｰの応答 " + std::to_string(status);
  } else {
    page.bOk = true;
    page.body = std::move(t.body);
    // Falls back to the requested address when libcurl reports no effective one.
    m_p->pageUrl = page.finalUrl.empty() ? url : page.finalUrl;
  }
  return page;
}

bool CWebFetcher::HasBudget() const {
  return m_p->curl != nullptr && !m_p->pageUrl.empty() && !m_p->pCancel->load() && m_p->resourcesLeft > 0 &&
         m_p->resourceBytesLeft > 0 && m_p->TimeLeft().count() > 0;
}

FetchedPage CWebFetcher::FetchResource(const std::string& url) {
  FetchedPage got;
  std::string at = url;
  // Each hop, redirects included, uses one request of the count and is checked afresh.
  for (long hops = 0;; hops++) {
    if (!HasBudget()) {
      got.error = "the page's budget is used up";
      return got;
    }
    ParsedUrl parsed;
    // A redirect to another host, or from https down to http, stops here before anything is sent.
    if (!IsFetchableUrl(at) || !parsed.Parse(RequestForm(at)) || !IsPagesServer(m_p->pageUrl, parsed)) {
      got.error = "not from the page's server";
      return got;
    }
    m_p->resourcesLeft--;
    Transfer t;
    t.pCancel = m_p->pCancel;
    // The cap is the bytes left: with 7.5 MiB already used, this resource may bring 0.5 MiB.
    t.maxBytes = m_p->resourceBytesLeft;
    char errorText[CURL_ERROR_SIZE] = "";
    const CURLcode rc = m_p->Perform(at, parsed.h, false, static_cast<long>(m_p->TimeLeft().count()), &t, errorText);
    // Taking the smaller value keeps the unsigned counter from going below zero.
    m_p->resourceBytesLeft -= std::min(m_p->resourceBytesLeft, t.body.size());
    long status = 0;
    curl_easy_getinfo(m_p->curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK) {
      got.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
      return got;
    }
    if (status >= 300 && status < 400) {
      // Followed here, so that each step is checked before it is asked for.
      const std::string next = m_p->Info(CURLINFO_REDIRECT_URL);
      // hops runs 0 to 5, so five redirects are followed and a sixth fails. An empty Location also
      // fails.
      if (next.empty() || hops >= kMaxRedirects) {
        got.error = "redirected too often";
        return got;
      }
      at = next;
      continue;
    }
    if (status < 200 || status >= 300) {
      got.error = "server answered " + std::to_string(status);
      return got;
    }
    got.bOk = true;
    got.body = std::move(t.body);
    got.contentType = m_p->Info(CURLINFO_CONTENT_TYPE);
    // The last hop's address, which is where the body came from.
    got.finalUrl = at;
    return got;
  }
}

FetchedPage FetchPage(const std::string& url, const std::atomic<bool>& bCancel) {
  // The fetcher is built for this one page and gone when the call returns.
  return CWebFetcher(bCancel).FetchPage(url);
}

}  // namespace web
