// Other programs' windows made up for a test: the desktop's source of
// win/desktop_windows.h over a list the test fills. Requests are noted as
// "verb title" and change the window as a window manager would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/desktop_windows.h"

namespace bftest {

class FakeDesktop : public bfwin::DesktopWindows {
public:
  std::vector<bfwin::DesktopWindow> windows;
  std::vector<std::string> requests;
  std::map<unsigned long, std::vector<unsigned int>> icons;  // 16 x 16 pictures by window

  static bfwin::DesktopWindow Window(unsigned long id, const char* title, const char* cls = "XTerm",
                                     unsigned long owner = 0) {
    bfwin::DesktopWindow w;
    w.id = id;
    w.title = title;
    w.className = cls;
    w.owner = owner;
    return w;
  }

  std::vector<unsigned long> List() override {
    std::vector<unsigned long> ids;
    for (const auto& w : windows) ids.push_back(w.id);
    return ids;
  }
  bool Describe(unsigned long id, bfwin::DesktopWindow* out) override {
    bfwin::DesktopWindow* w = Find(id);
    if (w) *out = *w;
    return w != nullptr;
  }
  bool Icon(unsigned long id, int size, std::vector<unsigned int>* argb) override {
    auto it = icons.find(id);
    if (it == icons.end() || size != 16) return false;
    *argb = it->second;
    return true;
  }
  bool Close(unsigned long id) override { return Note("close", id); }
  bool Minimize(unsigned long id) override {
    if (bfwin::DesktopWindow* w = Find(id)) w->iconic = true;
    return Note("minimize", id);
  }
  bool Restore(unsigned long id) override {
    if (bfwin::DesktopWindow* w = Find(id)) w->iconic = false;
    return Note("restore", id);
  }

  bfwin::DesktopWindow* Find(unsigned long id) {
    for (auto& w : windows)
      if (w.id == id) return &w;
    return nullptr;
  }

private:
  bool Note(const char* verb, unsigned long id) {
    bfwin::DesktopWindow* w = Find(id);
    if (!w) return false;
    requests.push_back(std::string(verb) + " " + w->title);
    return true;
  }
};

}  // namespace bftest
