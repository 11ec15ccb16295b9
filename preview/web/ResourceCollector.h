// The style sheets and pictures a fetched page names, fetched before the page
// is laid out, so that it shows whole at once: litehtml reads the page on the
// fetching thread into a container that only notes what it is asked for,
// fetching each style sheet as it is met (so that the sheets it imports are
// met too); the pictures follow. Nothing of the page is run.
#pragma once

#include <memory>
#include <string>

#include "PageResources.h"

namespace web {

// What the page (UTF-8, from pageUrl after redirects) names, fetched through
// fetch in the order the page names it, style sheets first; what could not be
// fetched is left out.
std::shared_ptr<const FetchedResources> FetchPageResources(const std::string& pageUtf8, const std::string& pageUrl,
                                                           const CPageResources::Reader& fetch);

}  // namespace web
