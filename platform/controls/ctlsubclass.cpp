// Hooks on other windows' messages, chained on one replacement procedure.

#include "ctlsubclass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "win/process.h"

namespace bfwin::ctl {
namespace {

// Per window: the procedure it had before the chain, and the hooks with their data.
struct Chain {
  WNDPROC original = nullptr;
  std::vector<std::pair<SubclassHook, void*>> hooks;  // oldest first
};

std::mutex g_lock;
std::map<HWND, Chain>& Chains() {
  // Allocated once and never destroyed, so no destructor runs for it at process exit.
  static auto* chains = new std::map<HWND, Chain>;
  return *chains;
}

// Looked up under the lock every time, since the hooks themselves run without it.
bool StillHooked(HWND hwnd, const std::pair<SubclassHook, void*>& hook) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Chains().find(hwnd);
  return it != Chains().end() &&
         std::find(it->second.hooks.begin(), it->second.hooks.end(), hook) != it->second.hooks.end();
}

LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = nullptr;
  std::vector<std::pair<SubclassHook, void*>> hooks;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    original = it->second.original;
    // The hooks are copied under the lock and run unlocked, because a hook may add or remove hooks
    // while it runs.
    hooks = it->second.hooks;
  }
  // A hook may remove another (a tooltip deleting its tool), so each is
  // checked again just before it runs.
  for (auto h = hooks.rbegin(); h != hooks.rend(); ++h) {
    LRESULT result = 0;
    if (StillHooked(hwnd, *h) && h->first(hwnd, msg, wParam, lParam, h->second, &result)) return result;
  }
  // The procedure saved when the chain was installed.
  LRESULT r = CallWindowProc(original, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    std::lock_guard<std::mutex> lock(g_lock);
    // The entry goes after the window's own WM_NCDESTROY, so a later window that reuses the handle
    // starts a fresh chain.
    Chains().erase(hwnd);
  }
  return r;
}

}  // namespace

// The window manager is never called with our lock held: it may run window
// procedures (and so ChainProc) under its own.
bool AddSubclassHook(HWND hwnd, SubclassHook hook, void* data) {
  // Only windows that exist and belong to the calling thread are hooked.
  if (!IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return false;
  // The current procedure, read before taking the lock, becomes the chain's original if this
  // window has no chain yet.
  WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  bool install = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) {
      it = Chains().emplace(hwnd, Chain{current, {}}).first;
      install = true;
    }
    auto entry = std::make_pair(hook, data);
    auto& hooks = it->second.hooks;
    // A hook-and-data pair already present is not added again.
    if (std::find(hooks.begin(), hooks.end(), entry) == hooks.end()) hooks.push_back(entry);
  }
  // ChainProc is installed only once, when the window's chain is first made.
  if (install) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChainProc));
  return true;
}

void RemoveSubclassHook(HWND hwnd, SubclassHook hook, void* data) {
  WNDPROC original = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Chains().find(hwnd);
    if (it == Chains().end()) return;
    auto& hooks = it->second.hooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), std::make_pair(hook, data)), hooks.end());
    // When other hooks remain, the chain and ChainProc stay in place.
    if (!hooks.empty()) return;
    original = it->second.original;
  }
  // If something else replaced ChainProc after it was installed, putting the original back would
  // cut that procedure off. The chain then stays as a pass-through.
  if (!IsWindow(hwnd) || reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) != ChainProc) return;
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  std::lock_guard<std::mutex> lock(g_lock);
  Chains().erase(hwnd);
}

}  // namespace bfwin::ctl
