// Start-up of BrineFarrow. The application object arrives with the core; until
// then the program only turns its arguments into Windows paths and ends.
#include <cstdio>

#include <windows.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
  std::printf("BrineFarrow: nothing to show yet.\n");
  return 0;
}
