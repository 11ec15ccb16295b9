// Where a link clicked in a page leads: what the desktop is asked to open.
#pragma once

#include <string>

namespace web {

// The address or Windows path to hand to the desktop for the link href of a
// page: a local page's pageFolder (Windows, with its '\\'), a fetched page's
// pageUrl. Only http, https and local files are opened; empty for anything
// else (mailto:, javascript:, another scheme) and for a link within the page.
std::string LinkTarget(const std::string& pageFolder, const std::string& pageUrl, const std::string& href);

// href resolved against an http or https base address, as a browser resolves it.
std::string ResolveWebAddress(const std::string& base, const std::string& href);

}  // namespace web
