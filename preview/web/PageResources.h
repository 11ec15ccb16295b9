// The style sheets and pictures a page names, and where they are read from: a
// local page's from this machine's files, relative to the page (or to the
// style sheet that names them); a fetched page's by their web addresses,
// through whatever fetches them or holds what was fetched. The painter that
// draws a page and the collector that fetches what it names both read through
// one of these, so that they ask for the same files in the same order.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace web {

struct PageResource {
  std::string bytes;
  std::string address;      // where it came from after redirects: what its own addresses are relative to
  std::string contentType;  // the server's, for a fetched one
};

// What was fetched with a page, by the address the page (or a style sheet) names.
using FetchedResources = std::map<std::string, PageResource>;

// The local file a page's address names (a picture, a style sheet, a linked
// page), as a Windows path, relative to pageFolder (Windows, with its '\\');
// false for an address that leaves the local file system (another scheme, a
// server) and for any address when pageFolder is empty.
bool LocalFilePath(const std::string& pageFolder, const std::string& src, std::string* pWinPath);

// The local file a file: address names (file:///path or file://localhost/path),
// as a Windows path; false for another scheme or another machine's file.
bool FileUrlPath(const std::string& url, std::string* pWinPath);

// A local file's bytes, at most maxBytes of them: of a larger file its start
// when bCut, else nothing (false).
bool ReadLocalFile(const std::string& winPath, size_t maxBytes, bool bCut, std::string* pBytes);

class CPageResources {
public:
  // Reads the resource at an address; false when it cannot be had.
  using Reader = std::function<bool(const std::string& address, PageResource* pResource)>;

  // A page whose resources are not read.
  CPageResources() = default;
  // A local page in pageFolder (Windows, with its '\\').
  static CPageResources ForLocalPage(const std::string& pageFolder);
  // A page that came from pageUrl (after redirects), its resources read through reader.
  static CPageResources ForFetchedPage(const std::string& pageUrl, Reader reader);
  // A page saved with its resources in one file, from pageUrl (empty when the
  // file does not say): what it names is read through reader, by the address
  // ArchivedPartAddress gives, and never fetched.
  static CPageResources ForArchivedPage(const std::string& pageUrl, Reader reader);
  // The reader of what was fetched before.
  static Reader ReaderOf(std::shared_ptr<const FetchedResources> fetched);

  // The page's <base href>: a fetched page's addresses are relative to it
  // when it is an http or https address.
  void SetBaseUrl(const std::string& baseUrl);

  // The address src names, relative to base (a style sheet's, as
  // ImportStyleSheet gives it; empty for the page's own): a Windows path or a
  // web address without its #fragment; empty when it is not to be read.
  std::string AddressOf(const std::string& src, const std::string& base) const;

  // A style sheet the page or another sheet names: its text in UTF-8, and in
  // *pBase what its own addresses are relative to (pBase holds the naming
  // sheet's on the way in). false for a sheet the page has read already (a
  // sheet that imports itself ends there), past kMaxStyleSheets, larger than
  // kMaxStyleSheetBytes, or not to be read.
  bool ImportStyleSheet(const std::string& src, std::string* pBase, std::string* pText);

  // A picture's bytes by its address (AddressOf), at most kMaxPictureBytes.
  bool ReadPicture(const std::string& address, std::string* pBytes) const;

  // No page needs more or larger ones.
  static constexpr size_t kMaxStyleSheets = 32;
  static constexpr size_t kMaxStyleSheetBytes = 2 * 1024 * 1024;
  static constexpr size_t kMaxPictureBytes = 32 * 1024 * 1024;

private:
  bool Read(const std::string& address, size_t maxBytes, PageResource* pResource) const;

  std::string m_pageFolder;  // a local page's
  std::string m_pageUrl;     // a fetched page's
  std::string m_baseUrl;     // a fetched page's <base href>
  Reader m_reader;           // a fetched or archived page's
  bool m_bArchived = false;
  std::set<std::string> m_sheetsRead;
};

}  // namespace web
