// freedesktop .desktop entries as links: the program of Exec= (looked up on
// PATH), its arguments without field codes, Path= and Icon=. Nothing of the
// entry is ever run from here.
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "shell_private.h"

namespace bfwin {
namespace {

// The string escapes of the format: \s \n \t \r \\; any other backslash is
// left for the Exec quoting rules.
std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default:
        out += '\\';
        out += value[i];
    }
  }
  return out;
}

// One argument with its field codes taken out: the codes that stand for
// files, URLs, the icon or the entry itself are dropped, "%%" is a '%'.
// False for a '%' that is no field code: the entry is malformed.
bool StripFieldCodes(const std::string& arg, std::string* out, bool* wholeArgIsCode) {
  static const char kCodes[] = "fFuUickdDnNvm";
  *wholeArgIsCode = arg.size() == 2 && arg[0] == '%' && arg[1] != '%';
  out->clear();
  for (size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      *out += arg[i];
      continue;
    }
    if (i + 1 == arg.size()) return false;
    const char code = arg[++i];
    if (code == '%')
      *out += '%';
    else if (!strchr(kCodes, code))
      return false;
  }
  return true;
}

// Exec's argument vector: blanks separate, double quotes group, and inside
// quotes a backslash takes the next character literally.
bool SplitExec(const std::string& exec, std::vector<std::string>* args) {
  size_t i = 0;
  for (;;) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i == exec.size()) break;
    std::string raw;
    bool quoted = false;
    for (; i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t')); ++i) {
      if (exec[i] == '"') {
        quoted = !quoted;
      } else if (quoted && exec[i] == '\\') {
        if (++i == exec.size()) return false;
        raw += exec[i];
      } else {
        raw += exec[i];
      }
    }
    if (quoted) return false;
    std::string arg;
    bool wholeCode;
    if (!StripFieldCodes(raw, &arg, &wholeCode)) return false;
    if (!wholeCode) args->push_back(arg);
  }
  return !args->empty();
}

std::string WinFormOf(const std::string& value) { return value[0] == '/' ? PosixToWin(value) : value; }

}  // namespace

bool ParseDesktopEntry(const std::string& text, LinkTarget* out) {
  if (text.find('\0') != std::string::npos || !IsValidUtf8(text)) return false;
  std::string type, exec, path, icon;
  bool inEntry = false, sawEntry = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The entry's own group comes first; anything after it (actions) is not the link.
      if (sawEntry) break;
      inEntry = sawEntry = line == "[Desktop Entry]";
      if (!inEntry) return false;
      continue;
    }
    if (!inEntry) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    size_t keyEnd = eq;
    while (keyEnd > 0 && line[keyEnd - 1] == ' ') --keyEnd;
    size_t valueStart = eq + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
    const std::string key = line.substr(0, keyEnd), value = Unescape(line.substr(valueStart));
    if (key == "Type")
      type = value;
    else if (key == "Exec")
      exec = value;
    else if (key == "Path")
      path = value;
    else if (key == "Icon")
      icon = value;
  }
  if (!sawEntry || type != "Application" || exec.empty()) return false;

  std::vector<std::string> args;
  if (!SplitExec(exec, &args)) return false;
  std::string program = args[0], found;
  if (program.find('/') != std::string::npos) {
    if (program[0] != '/') return false;
    found = program;
  } else if (!FindOnPath(program, &found)) {
    found.clear();
  }

  LinkTarget t;
  t.path = found.empty() ? program : PosixToWin(found);
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) t.arguments += ' ';
    t.arguments += QuoteArgument(args[i]);
  }
  if (!path.empty()) t.workingDir = WinFormOf(path);
  if (!icon.empty()) t.iconPath = WinFormOf(icon);
  t.attributes = FILE_ATTRIBUTE_NORMAL;
  *out = t;
  return true;
}

}  // namespace bfwin
