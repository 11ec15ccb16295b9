// Fibers: each keeps its own stack and the registers it was left with, and a
// switch saves the running one's and loads the other's. On x86-64 the switch is
// a few instructions of our own: ucontext's also saves and loads the signal
// mask, a system call each way, and a cabinet of many small files switches
// four times per file. AddressSanitizer follows stacks through swapcontext
// only, so its builds keep that.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define BF_OWN_FIBER_SWITCH 1
#else
#include <ucontext.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "win/process.h"

namespace {

struct Fiber {
#if defined(BF_OWN_FIBER_SWITCH)
  void* pStack = nullptr;  // the saved stack pointer while the fiber waits
#else
  ucontext_t context{};
#endif
  std::unique_ptr<char[]> stack;  // none for a thread made a fiber
  LPFIBER_START_ROUTINE pfnStart = nullptr;
  LPVOID pParameter = nullptr;
};

thread_local Fiber* t_current = nullptr;
thread_local Fiber* t_threadFiber = nullptr;

constexpr SIZE_T kDefaultStack = 1 << 20;

[[noreturn]] void RunFiber(Fiber* fiber) {
  fiber->pfnStart(fiber->pParameter);
  // On Windows a fiber routine that returns ends its thread; nothing here
  // expects that, so it is a fault of the caller.
  std::abort();
}

}  // namespace

#if defined(BF_OWN_FIBER_SWITCH)
// bf_fiber_switch(from, to): pushes the registers a call must keep (and the
// SSE and x87 control words) on the running stack, stores its pointer in
// *from, takes the stack *to points at and pops the same from it.
// bf_fiber_start is where a new fiber's first switch returns to: the fiber is
// in r12 and the stack is aligned for a call.
extern "C" void bf_fiber_switch(void** from, void* to);
extern "C" void bf_fiber_start();
extern "C" [[noreturn]] void bf_fiber_main(Fiber* fiber) { RunFiber(fiber); }
asm(R"(
  .text
  .globl bf_fiber_switch
  .type bf_fiber_switch, @function
  .p2align 4
bf_fiber_switch:
  .cfi_startproc
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .cfi_endproc
  .size bf_fiber_switch, .-bf_fiber_switch

  .globl bf_fiber_start
  .type bf_fiber_start, @function
  .p2align 4
bf_fiber_start:
  .cfi_startproc
  .cfi_undefined rip
  movq %r12, %rdi
  call bf_fiber_main@PLT
  ud2
  .cfi_endproc
  .size bf_fiber_start, .-bf_fiber_start
)");
#else
namespace {
void Trampoline(unsigned nHigh, unsigned nLow) {
  RunFiber(reinterpret_cast<Fiber*>(uintptr_t(nHigh) << 32 | uintptr_t(nLow)));
}
}  // namespace
#endif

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
#if defined(BF_OWN_FIBER_SWITCH)
  if (!fiber->stack || nStack < 4096) {
#else
  if (!fiber->stack || getcontext(&fiber->context) != 0) {
#endif
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  fiber->pfnStart = lpStartAddress;
  fiber->pParameter = lpParameter;
#if defined(BF_OWN_FIBER_SWITCH)
  // What bf_fiber_switch pops: the control words as they are now, six
  // registers (r12 holding the fiber) and bf_fiber_start to return to, which
  // then finds the stack 16-byte aligned, as a call needs it.
  uintptr_t top = (reinterpret_cast<uintptr_t>(fiber->stack.get()) + nStack) & ~uintptr_t(15);
  uint64_t* frame = reinterpret_cast<uint64_t*>(top) - 10;
  uint32_t controls[2] = {0, 0};
  asm volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(controls[0]), "=m"(controls[1]));
  frame[0] = uint64_t(controls[1]) << 32 | controls[0];
  frame[1] = 0;                                              // r15
  frame[2] = 0;                                              // r14
  frame[3] = 0;                                              // r13
  frame[4] = reinterpret_cast<uintptr_t>(fiber.get());       // r12
  frame[5] = 0;                                              // rbx
  frame[6] = 0;                                              // rbp
  frame[7] = reinterpret_cast<uintptr_t>(&bf_fiber_start);  // return address
  frame[8] = frame[9] = 0;
  fiber->pStack = frame;
#else
  fiber->context.uc_stack.ss_sp = fiber->stack.get();
  fiber->context.uc_stack.ss_size = nStack;
  fiber->context.uc_link = nullptr;
  const uintptr_t self = reinterpret_cast<uintptr_t>(fiber.get());
  makecontext(&fiber->context, reinterpret_cast<void (*)()>(&Trampoline), 2, unsigned(self >> 32),
              unsigned(self & 0xffffffffu));
#endif
  return fiber.release();
}

void SwitchToFiber(LPVOID lpFiber) {
  Fiber* to = static_cast<Fiber*>(lpFiber);
  Fiber* from = t_current;
  if (!to || !from || to == from) return;
  t_current = to;
#if defined(BF_OWN_FIBER_SWITCH)
  bf_fiber_switch(&from->pStack, to->pStack);
#else
  swapcontext(&from->context, &to->context);
#endif
}

void DeleteFiber(LPVOID lpFiber) {
  Fiber* fiber = static_cast<Fiber*>(lpFiber);
  if (!fiber || fiber == t_current) return;
  if (fiber == t_threadFiber) t_threadFiber = nullptr;
  delete fiber;
}

LPVOID GetCurrentFiber() { return t_current; }
