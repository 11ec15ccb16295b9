// A child program for the process tests. Its first argument picks what it does:
//   args A B ...  prints each further argument as "[A]" on a line of its own
//   exit N        ends with exit code N
//   cat           copies standard input to standard output
//   wait          reads standard input until it ends, then exits 0
//   fds           prints the number of every open descriptor, one a line
//   pwd           prints the current folder
//   env NAME      prints the variable's value
//   stderr TEXT   writes TEXT to standard error
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  } else if (mode == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (mode == "cat" || mode == "wait") {
    char buf[4096];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0)
      if (mode == "cat") std::fwrite(buf, 1, static_cast<size_t>(n), stdout);
  } else if (mode == "fds") {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return 101;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d)) continue;
      std::printf("%s\n", e->d_name);
    }
    closedir(d);
  } else if (mode == "pwd") {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return 102;
    std::printf("%s\n", buf);
  } else if (mode == "env" && argc > 2) {
    const char* v = std::getenv(argv[2]);
    std::printf("%s\n", v ? v : "(unset)");
  } else if (mode == "stderr" && argc > 2) {
    std::fputs(argv[2], stderr);
  } else {
    return 100;
  }
  return 0;
}
