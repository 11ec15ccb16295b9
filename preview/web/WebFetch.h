// Fetching a page from a web server for the preview: http and https only, on
// the caller's (worker) thread, with limits on size, time and redirects; then
// the style sheets and pictures it names, from its own server, within one
// budget for them all.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace web {

// Whether the address is one the preview fetches: http:// or https://.
bool IsFetchableUrl(std::string_view url);

// Whether what a page names at url may be fetched with the page that came
// from pageUrl: from the page's own host (its user name and port aside), and
// not by plain http for a page that came by https.
bool IsPagesServer(const std::string& pageUrl, const std::string& url);

struct FetchedPage {
  bool bOk = false;
  std::string body;         // the page's bytes as the server sent them
  std::string contentType;  // the server's Content-Type
  std::string finalUrl;     // after redirects: what the page's links are relative to
  std::string error;        // why not, in one line, when !bOk
};

constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;
// What a fetched page names is fetched in at most this many requests, which
// together bring at most kMaxPageBytes, while the time a page has (30 seconds
// from the start of its fetch) lasts.
constexpr int kMaxPageResources = 64;

// One page's fetches over one connection, where the server keeps it open.
// Setting bCancel makes a fetch in progress end soon.
class CWebFetcher {
public:
  explicit CWebFetcher(const std::atomic<bool>& bCancel);
  ~CWebFetcher();
  CWebFetcher(const CWebFetcher&) = delete;
  CWebFetcher& operator=(const CWebFetcher&) = delete;

  // A page of at most kMaxPageBytes; redirects are followed only to http and
  // https, at most five times. Its time starts the page's budget.
  FetchedPage FetchPage(const std::string& url);

  // A style sheet or picture of the page last fetched. Only from the page's
  // own server (its host, by https when the page came by https, redirects
  // staying there), and not when the page's count, bytes or time are used up.
  FetchedPage FetchResource(const std::string& url);

private:
  // Whether another resource may still be fetched.
  bool HasBudget() const;

  struct Impl;
  Impl* m_p;
};

// FetchPage of a fetcher of its own.
FetchedPage FetchPage(const std::string& url, const std::atomic<bool>& bCancel);

}  // namespace web
