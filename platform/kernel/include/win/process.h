// Threads, processes and pipes.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

#define STILL_ACTIVE 259

// Threads.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// A pseudo handle meaning "the calling thread" to the functions that take a thread handle.
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
// Unwinds the calling thread's stack (destructors run) and ends it.
[[noreturn]] void ExitThread(DWORD dwExitCode);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// The priority is kept as given; below normal also lowers the thread's
// scheduling priority, which Linux does not let us raise again without privilege.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// Cooperative: the target stops at its next wait, Sleep or checkpoint, never
// while holding a lock, and the caller does not wait for that. Suspending the
// calling thread blocks it until another thread resumes it.
DWORD SuspendThread(HANDLE hThread);
DWORD ResumeThread(HANDLE hThread);

// Fibers: stacks of one thread that hand over to each other only when told.
// A fiber's routine must never return: it ends by switching away for good,
// and another fiber deletes it.
#define ERROR_ALREADY_FIBER 1280L
#define ERROR_ALREADY_THREAD 1281L
typedef void(WINAPI* LPFIBER_START_ROUTINE)(LPVOID lpFiberParameter);
LPVOID ConvertThreadToFiber(LPVOID lpParameter);
BOOL ConvertFiberToThread();
LPVOID CreateFiber(SIZE_T dwStackSize, LPFIBER_START_ROUTINE lpStartAddress, LPVOID lpParameter);
void SwitchToFiber(LPVOID lpFiber);
void DeleteFiber(LPVOID lpFiber);
LPVOID GetCurrentFiber();

// Processes.
#define DEBUG_PROCESS 0x00000001
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

typedef struct _STARTUPINFO {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFO, *LPSTARTUPINFO, STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts a program from its argument vector, never through a shell: the
// command line is split as the Microsoft C runtime splits it. The program is
// lpApplicationName or else the first argument; a bare name is looked up on
// PATH only (never in the current folder), anything else is a Windows path.
// With STARTF_USESTDHANDLES the child's standard input, output and error are
// the handles given (a missing one reads as empty and writes nowhere); no
// other descriptor reaches the child. Console and window flags are accepted
// and have no effect; CREATE_SUSPENDED fails with ERROR_NOT_SUPPORTED.
BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                   LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFO lpStartupInfo,
                   LPPROCESS_INFORMATION lpProcessInformation);
inline BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  return CreateProcess(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes, bInheritHandles,
                       dwCreationFlags, lpEnvironment, lpCurrentDirectory, lpStartupInfo, lpProcessInformation);
}
// STILL_ACTIVE while the child runs; a child killed by a signal (other than
// through TerminateProcess) reports 128 + the signal number, as a shell does.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// The program's arguments as the C runtime hands them over: argument 0 the
// program, quotes removed. The program's start-up sets them; 0 and NULL before.
extern int __argc;
extern char** __argv;

// Ends the process at once: other threads stop where they are, as on Windows,
// so no static destructor runs under them; standard streams are flushed.
[[noreturn]] void ExitProcess(UINT uExitCode);
DWORD GetCurrentProcessId();
// A pseudo handle meaning "this process"; it equals INVALID_HANDLE_VALUE, as on Windows.
HANDLE GetCurrentProcess();

// Console control handlers. SIGINT arrives as CTRL_C_EVENT, SIGQUIT as
// CTRL_BREAK_EVENT, SIGTERM and SIGHUP (a closed terminal) as CTRL_CLOSE_EVENT,
// on a thread of the layer's own; the handlers are called last
// added first until one returns TRUE, and when none does the process ends with
// 128 + the signal's number, as a shell reports a signal's end. Unlike Windows, a
// handler that took CTRL_CLOSE_EVENT keeps the process alive until it ends itself.
// A signal the process ignored from its start (`nohup`, `&` in a script) stays
// ignored, and one the presenter takes while there are windows stays its own.
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD dwCtrlType);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add);

// Pipes. Both ends are private to this process; a child gets an end only as
// one of its standard handles, so the inherit flag changes nothing.
BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);
// Reports how many bytes wait in the pipe; fails with ERROR_BROKEN_PIPE once
// the pipe is empty and every writer has closed. Linux cannot copy data out
// of a pipe without taking it, so a buffer to peek into is refused with
// ERROR_NOT_SUPPORTED.
BOOL PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                   LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage);

namespace bfwin {

// The arguments of a Windows command line, split as the Microsoft C runtime
// does: the program name runs to the first blank outside quotes with no
// backslash rules; after it, 2n backslashes and a quote give n backslashes and
// open or close quoting, 2n+1 give n backslashes and a literal quote, and a
// doubled quote inside quotes is a literal quote.
std::vector<std::string> ParseCommandLine(const char* commandLine);

// One argument quoted so that ParseCommandLine gives it back unchanged.
std::string QuoteArgument(const std::string& arg);

// A command line that ParseCommandLine splits into exactly `argv`. The program
// name (argv[0]) is quoted without backslash rules, so it cannot hold '"';
// Windows names cannot either.
std::string BuildCommandLine(const std::vector<std::string>& argv);

}  // namespace bfwin
