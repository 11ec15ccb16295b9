/*
 * Turns a link's href into what the desktop is asked to open. ResolveWebAddress works on strings
 * alone: it splits the base into an origin, which is scheme plus authority, and a path with its
 * query and fragment. It then builds the result for each form of href, with WithoutDotSegments
 * taking out "." and "..". LinkTarget resolves against pageUrl for a fetched page and keeps only
 * http(s) results. For a local page it keeps absolute http(s) addresses, refuses other schemes
 * except file:, and hands the rest to LocalFilePath.
 */
#include "WebLinks.h"

#include "WebFetch.h"
#include "PageResources.h"

namespace web {

namespace {

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  // An href of only blanks becomes empty.
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool HasSchemePrefix(const std::string& s) {
  const size_t colon = s.find(':');
  // At least two characters must come before the colon, so "C:\x" reads as a path while "ab:x" has
  // a scheme.
  if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive
  for (size_t i = 0; i < colon; i++) {
    const char c = s[i];
    const bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The first character must be a letter. Later ones may also be digits, '+', '-' or '.', so
    // "mailto:" passes and "1a:" does not.
    if (!bLetter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

// The path with its "." and ".." segments taken out.
std::string WithoutDotSegments(const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    // Each segment keeps its leading '/'. "/a/b/../c/./d" goes "/a", "/a/b", "/a", "/a/c", "/a/c",
    // and ends as "/a/c/d".
    size_t next = path.find('/', i + 1);
    if (next == std::string::npos) next = path.size();
    const std::string seg = path.substr(i, next - i);  // with its leading '/'
    if (seg == "/.") {
      // A final "." or ".." still leaves the path ending in '/', as in "/a/." giving "/a/".
      if (next == path.size()) out += '/';
    } else if (seg == "/..") {
      const size_t cut = out.rfind('/');
      // ".." at the root erases nothing further.
      out.erase(cut == std::string::npos ? 0 : cut);
      if (next == path.size()) out += '/';
    } else {
      out += seg;
    }
    i = next;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::string ResolveWebAddress(const std::string& base, const std::string& hrefIn) {
  const std::string href = Trimmed(hrefIn);
  // An href with a scheme is already absolute and is returned unchanged.
  if (HasSchemePrefix(href)) return href;
  const size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return std::string();
  const size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
  const std::string origin = base.substr(0, pathStart);
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  const size_t query = path.find_first_of("?#");
  // Keeps the query and drops the fragment: "/a/b?q".
  const std::string pathQuery = path.substr(0, path.find('#'));
  if (query != std::string::npos) path.erase(query);
  if (path.empty() || path[0] != '/') path.insert(0, "/");
  // An empty href names the page itself, without its fragment.
  if (href.empty()) return origin + pathQuery;
  if (href.compare(0, 2, "//") == 0) return base.substr(0, schemeEnd + 1) + href;
  if (href[0] == '#') return origin + pathQuery + href;
  if (href[0] == '?') return origin + path + href;
  const size_t tail = href.find_first_of("?#");
  const std::string hrefPath = href.substr(0, tail);
  const std::string hrefRest = tail == std::string::npos ? std::string() : href.substr(tail);
  if (hrefPath[0] == '/') return origin + WithoutDotSegments(hrefPath) + hrefRest;
  // Base path "/a/b" and href "c/../d?z" give "/a/" + "c/../d", which becomes "/a/d", then "?z" is
  // added back.
  return origin + WithoutDotSegments(path.substr(0, path.rfind('/') + 1) + hrefPath) + hrefRest;
}

std::string LinkTarget(const std::string& pageFolder, const std::string& pageUrl, const std::string& hrefIn) {
  const std::string href = Trimmed(hrefIn);
  // A link within the page opens nothing.
  if (href.empty() || href[0] == '#') return std::string();
  if (!pageUrl.empty()) {
    const std::string url = ResolveWebAddress(pageUrl, href);
    // An href such as "mailto:x" resolves to itself, is not fetchable, and so opens nothing.
    return IsFetchableUrl(url) ? url : std::string();
  }
  if (IsFetchableUrl(href)) return href;
  std::string path;
  // file: in lower or upper case goes on to LocalFilePath. Any other scheme is refused.
  if (HasSchemePrefix(href) && href.compare(0, 5, "file:") != 0 && href.compare(0, 5, "FILE:") != 0)
    return std::string();
  // A local page's other files are named as its pictures are.
  if (!LocalFilePath(pageFolder, href, &path)) return std::string();
  return path;
}

}  // namespace web
