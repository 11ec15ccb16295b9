// Windows command lines: splitting into arguments and quoting back.
#include "win/process.h"

// Splits a Windows-style command line into arguments and joins arguments back into one line,
// following the Windows rules for quotes and backslashes. ParseCommandLine reads the program name
// by simpler rules than the arguments after it, and BuildCommandLine quotes each argument through
// QuoteArgument so that those parse rules read it back.
int __argc = 0;
char** __argv = nullptr;

namespace bfwin {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> ParseCommandLine(const char* p) {
  std::vector<std::string> args;
  if (!p) return args;
  while (IsBlank(*p)) ++p;
  if (!*p) return args;

  // The program name: quotes group, backslashes are plain (it is a path).
  std::string program;
  bool inQuotes = false;
  for (; *p && (inQuotes || !IsBlank(*p)); ++p) {
    if (*p == '"')
      inQuotes = !inQuotes;
    else
      program += *p;
  }
  args.push_back(program);

  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    std::string arg;
    inQuotes = false;
    for (;;) {
      size_t backslashes = 0;
      while (*p == '\\') {
        ++backslashes;
        ++p;
      }
      // An even run of backslashes before a quote keeps half of them and the quote toggles
      // quoting; an odd run keeps half and the quote is literal, so three backslashes then a quote
      // give one backslash and a quote.
      if (*p == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (inQuotes && p[1] == '"') {
          arg += '"';
          ++p;
        } else {
          inQuotes = !inQuotes;
        }
        ++p;
        continue;
      }
      // Backslashes not followed by a quote are kept as written.
      arg.append(backslashes, '\\');
      if (!*p || (!inQuotes && IsBlank(*p))) break;
      arg += *p++;
    }
    args.push_back(arg);
  }
  return args;
}

std::string QuoteArgument(const std::string& arg) {
  // An empty argument is quoted too, or it would vanish when the line is split again.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only where a quote follows them.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    out += c;
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string BuildCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      const std::string& program = argv[0];
      // The program name only gets surrounding quotes, since the parser takes its backslashes
      // literally.
      bool quote = program.empty() || program.find_first_of(" \t") != std::string::npos;
      line = quote ? "\"" + program + "\"" : program;
    } else {
      line += ' ';
      line += QuoteArgument(argv[i]);
    }
  }
  return line;
}

}  // namespace bfwin
