#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/paths.h"

namespace fs = std::filesystem;

namespace bftest {

TempDir::TempDir() {
  std::string base = fs::temp_directory_path().string() + "/bftest.XXXXXX";
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  m_posix = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only entries behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(m_posix, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_posix, ec);
}

void WriteFileBytes(const std::string& posixPath, const std::string& bytes) {
  fs::create_directories(fs::path(posixPath).parent_path());
  std::ofstream f(posixPath, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + posixPath);
}

std::string ReadFileBytes(const std::string& posixPath) {
  std::ifstream f(posixPath, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

InZone::InZone(const char* tz) {
  const char* old = std::getenv("TZ");
  m_had = old != nullptr;
  if (old) m_old = old;
  setenv("TZ", tz, 1);
  tzset();
}

InZone::~InZone() {
  if (m_had)
    setenv("TZ", m_old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

std::string WinPathOf(const std::string& posixPath) { return bfwin::PosixToWin(posixPath); }

std::string FixturePath(const std::string& rel) {
  const char* dir = std::getenv("BF_FIXTURES");
  return std::string(dir ? dir : "tests/fixtures") + "/" + rel;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

::testing::AssertionResult NeedTool(const std::string& name) {
  if (HaveTool(name)) return ::testing::AssertionSuccess();
  static const std::map<std::string, std::string> kPackages = {
      {"lhasa", "lhasa"},         {"jlha", "jlha-utils"},    {"7zz", "7zip"},         {"bsdtar", "libarchive-tools"},
      {"tar", "tar"},             {"gzip", "gzip"},          {"bzip2", "bzip2"},      {"zip", "zip"},
      {"unzip", "unzip"},         {"zipinfo", "unzip"},      {"uuencode", "sharutils"}, {"uudecode", "sharutils"},
      {"mpack", "mpack"},         {"munpack", "mpack"},      {"uuenview", "uudeview"}, {"uudeview", "uudeview"},
      {"binhex", "macutils"},     {"hexbin", "macutils"},    {"cabextract", "cabextract"}, {"gcab", "gcab"},
      {"Xvfb", "xvfb"},           {"xdotool", "xdotool"},    {"xwd", "x11-apps"},     {"xclip", "xclip"},
      {"openbox", "openbox"},     {"xmessage", "x11-utils"}, {"xprop", "x11-utils"},
      {"identify-im6.q16", "imagemagick"}, {"convert-im6.q16", "imagemagick"}, {"python3", "python3"},
      {"ffmpeg", "ffmpeg"},       {"pigz", "pigz"},          {"lbzip2", "lbzip2"},    {"unar", "unar"},
      {"bsdcat", "libarchive-tools"}};
  const auto it = kPackages.find(name);
  return ::testing::AssertionFailure() << name << " is not installed: install the Debian package "
                                       << (it != kPackages.end() ? it->second : "that provides it")
                                       << " (scripts/install-deps.sh does)";
}

int RunTool(const std::string& command, std::string* output) {
  output->clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunQuiet(const std::string& command) {
  return std::system(("export LC_ALL=C.UTF-8; (" + command + ") >/dev/null 2>&1").c_str());
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

namespace {

// One Xvfb start. The server names the display it took on the pipe once it
// accepts clients, or ends without naming one. *log gets what it wrote.
bool StartOneXvfb(const std::string& program, const std::string& screen, pid_t* pid, std::string* display,
                  std::string* log) {
  // Both ends close on exec, so no other program this process starts holds the
  // write end: its end of file means the server has gone.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    *log = "no pipe for Xvfb";
    return false;
  }
  // What the server writes goes to a file nobody else sees: it names every
  // display it found taken on its way, which reads like a failure but is none.
  std::string logPath = fs::temp_directory_path().string() + "/bf-xvfb.XXXXXX";
  const int logFd = mkostemp(logPath.data(), O_CLOEXEC);
  if (logFd >= 0) unlink(logPath.c_str());
  const std::string fd = std::to_string(ready[1]);
  // -noreset: a client that connects just as the last one leaves is not thrown
  // out by the reset that would follow.
  const char* argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                        "-nolisten",     "tcp",        "-noreset", nullptr};
  const pid_t parent = getpid();
  *pid = fork();
  if (*pid == 0) {
    // The server ends with the test program however that ends (strictly, with
    // the thread that starts it: the test's own), and takes its socket along.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    fcntl(ready[1], F_SETFD, 0);
    if (logFd >= 0) dup2(logFd, STDERR_FILENO);
    execv(argv[0], const_cast<char**>(argv));
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  if (*pid > 0) {
    pollfd wait = {ready[0], POLLIN, 0};
    char c;
    // Generous: the wait ends as soon as the server is ready or gone.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 120000) == 1 && read(ready[0], &c, 1) == 1)
      number += c;
  }
  close(ready[0]);
  if (logFd >= 0) {
    char buf[4096];
    for (ssize_t n; (n = pread(logFd, buf, sizeof buf, static_cast<off_t>(log->size()))) > 0;)
      log->append(buf, static_cast<size_t>(n));
    close(logFd);
  }
  if (*pid > 0 && number.find('\n') != std::string::npos) {
    *display = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  if (*pid > 0) {
    kill(*pid, SIGKILL);
    waitpid(*pid, nullptr, 0);
  }
  *pid = -1;
  return false;
}

}  // namespace

::testing::AssertionResult StartXvfb(const std::string& screen, pid_t* pid, std::string* display) {
  std::string program;
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; program.empty() && std::getline(path, dir, ':');)
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) program = dir + "/Xvfb";
  if (program.empty()) return NeedTool("Xvfb");
  // A start that fails for a moment (a loaded machine short of processes or
  // memory) is tried again before the test gives up.
  std::string log;
  for (int attempt = 0; attempt < 5; ++attempt) {
    log.clear();
    if (StartOneXvfb(program, screen, pid, display, &log)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "Xvfb named no display; it wrote:\n" << log;
}

std::map<std::string, std::string> FileTree(const std::string& posix) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(posix)) {
    const std::string rel = fs::relative(e.path(), posix).generic_string();
    if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = ReadFileBytes(e.path().string());
  }
  return tree;
}

void ExpectSameTree(const std::map<std::string, std::string>& expected,
                    const std::map<std::string, std::string>& actual) {
  EXPECT_EQ(actual.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end())
      ADD_FAILURE() << "missing " << name;
    else
      EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

}  // namespace bftest
