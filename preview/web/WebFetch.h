// Fetching a page from a web server for the preview: http and https only, on
// the caller's (worker) thread, with limits on size, time and redirects.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace web {

// Whether the address is one the preview fetches: http:// or https://.
bool IsFetchableUrl(std::string_view url);

struct FetchedPage {
  bool bOk = false;
  std::string body;         // the page's bytes as the server sent them
  std::string contentType;  // the server's Content-Type
  std::string finalUrl;     // after redirects: what the page's links are relative to
  std::string error;        // why not, in one line, when !bOk
};

// A page of at most kMaxPageBytes; redirects are followed only to http and
// https, at most five times. Setting bCancel makes a fetch in progress end soon.
FetchedPage FetchPage(const std::string& url, const std::atomic<bool>& bCancel);

constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;

}  // namespace web
