// Fibers over ucontext: each keeps its own stack and the registers it was
// left with, and a switch saves the running one's and loads the other's.
#include <ucontext.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "win/process.h"

namespace {

struct Fiber {
  ucontext_t context{};
  std::unique_ptr<char[]> stack;  // none for a thread made a fiber
  LPFIBER_START_ROUTINE pfnStart = nullptr;
  LPVOID pParameter = nullptr;
};

thread_local Fiber* t_current = nullptr;
thread_local Fiber* t_threadFiber = nullptr;

constexpr SIZE_T kDefaultStack = 1 << 20;

void Trampoline(unsigned nHigh, unsigned nLow) {
  Fiber* fiber = reinterpret_cast<Fiber*>(uintptr_t(nHigh) << 32 | uintptr_t(nLow));
  fiber->pfnStart(fiber->pParameter);
  // On Windows a fiber routine that returns ends its thread; nothing here
  // expects that, so it is a fault of the caller.
  std::abort();
}

}  // namespace

LPVOID ConvertThreadToFiber(LPVOID lpParameter) {
  if (t_current) {
    SetLastError(ERROR_ALREADY_FIBER);
    return nullptr;
  }
  t_threadFiber = new Fiber;
  t_threadFiber->pParameter = lpParameter;
  t_current = t_threadFiber;
  return t_current;
}

BOOL ConvertFiberToThread() {
  if (!t_threadFiber || t_current != t_threadFiber) {
    SetLastError(ERROR_ALREADY_THREAD);
    return FALSE;
  }
  delete t_threadFiber;
  t_threadFiber = t_current = nullptr;
  return TRUE;
}

LPVOID CreateFiber(SIZE_T dwStackSize, LPFIBER_START_ROUTINE lpStartAddress, LPVOID lpParameter) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T nStack = dwStackSize ? dwStackSize : kDefaultStack;
  std::unique_ptr<Fiber> fiber(new Fiber);
  fiber->stack.reset(new (std::nothrow) char[nStack]);
  if (!fiber->stack || getcontext(&fiber->context) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  fiber->pfnStart = lpStartAddress;
  fiber->pParameter = lpParameter;
  fiber->context.uc_stack.ss_sp = fiber->stack.get();
  fiber->context.uc_stack.ss_size = nStack;
  fiber->context.uc_link = nullptr;
  const uintptr_t self = reinterpret_cast<uintptr_t>(fiber.get());
  makecontext(&fiber->context, reinterpret_cast<void (*)()>(&Trampoline), 2, unsigned(self >> 32),
              unsigned(self & 0xffffffffu));
  return fiber.release();
}

void SwitchToFiber(LPVOID lpFiber) {
  Fiber* to = static_cast<Fiber*>(lpFiber);
  Fiber* from = t_current;
  if (!to || !from || to == from) return;
  t_current = to;
  swapcontext(&from->context, &to->context);
}

void DeleteFiber(LPVOID lpFiber) {
  Fiber* fiber = static_cast<Fiber*>(lpFiber);
  if (!fiber || fiber == t_current) return;
  if (fiber == t_threadFiber) t_threadFiber = nullptr;
  delete fiber;
}

LPVOID GetCurrentFiber() { return t_current; }
