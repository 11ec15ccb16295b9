#include "WebFetch.h"

#include <curl/curl.h>

#include <mutex>

namespace web {

namespace {

// Long enough for a slow server, short enough that a dead one is reported
// while the user still looks at the pane.
constexpr long kConnectSeconds = 10;
constexpr long kTotalSeconds = 30;
constexpr long kMaxRedirects = 5;

struct Transfer {
  std::string body;
  bool bTooLarge = false;
  const std::atomic<bool>* pCancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > kMaxPageBytes) {
    t->bTooLarge = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->pCancel->load() ? 1 : 0;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsFetchableUrl(std::string_view url) {
  return (url.size() > 7 && StartsNoCase(url, "http://")) || (url.size() > 8 && StartsNoCase(url, "https://"));
}

FetchedPage FetchPage(const std::string& url, const std::atomic<bool>& bCancel) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  FetchedPage page;
  if (!IsFetchableUrl(url)) {
    page.error = "http と https 以外のｱﾄﾞﾚｽは開きません";
    return page;
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    page.error = "通信の準備ができません";
    return page;
  }
  Transfer t;
  t.pCancel = &bCancel;
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxPageBytes));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a worker thread: no alarm signals for the resolver
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "BrineFarrow");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  char* type = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) page.contentType = type;
  char* finalUrl = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl != nullptr)
    page.finalUrl = finalUrl;
  curl_easy_cleanup(curl);

  if (t.bTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    page.error = "ﾍﾟｰｼﾞが大きすぎます (8 MB まで)";
  } else if (rc != CURLE_OK) {
    page.error = std::string("ﾍﾟｰｼﾞを取得できませんでした: ") + (errorText[0] != '\0' ? errorText : curl_easy_strerror(rc));
  } else if (status >= 400) {
    page.error = "ﾍﾟｰｼﾞを取得できませんでした: ｻｰﾊﾞｰの応答 " + std::to_string(status);
  } else {
    page.bOk = true;
    page.body = std::move(t.body);
  }
  return page;
}

}  // namespace web
