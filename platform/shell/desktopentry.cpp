// freedesktop .desktop entries: their keys, their Exec= lines as argument
// vectors, and entries as links: the program of Exec= (looked up on
// PATH), its arguments without field codes, Path= and Icon=. Nothing of the
// entry is ever run from here.
#include <cstring>
#include <map>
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
// files or URLs become `file` when there is one and are dropped otherwise,
// as are those for the icon or the entry itself; "%%" is a '%'. False for a
// '%' that is no field code: the entry is malformed.
bool ExpandFieldCodes(const std::string& arg, const std::string* file, std::string* out, bool* dropped,
                      bool* usedFile) {
  static const char kCodes[] = "fFuUickdDnNvm";
  *dropped = arg.size() == 2 && arg[0] == '%' && arg[1] != '%' && !(file && strchr("fFuU", arg[1]));
  out->clear();
  for (size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      *out += arg[i];
      continue;
    }
    if (i + 1 == arg.size()) return false;
    const char code = arg[++i];
    if (code == '%') {
      *out += '%';
    } else if (!strchr(kCodes, code)) {
      return false;
    } else if (file && strchr("fFuU", code)) {
      *out += *file;
      *usedFile = true;
    }
  }
  return true;
}

}  // namespace

bool DesktopExecArguments(const std::string& exec, const std::string* file, std::vector<std::string>* args) {
  // Blanks separate, double quotes group, and inside quotes a backslash
  // takes the next character literally.
  args->clear();
  bool usedFile = false;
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
    bool dropped;
    if (!ExpandFieldCodes(raw, file, &arg, &dropped, &usedFile)) return false;
    if (!dropped) args->push_back(arg);
  }
  // An entry that names no place for the file gets it last.
  if (file && !usedFile && !args->empty()) args->push_back(*file);
  return !args->empty();
}

namespace {

std::string WinFormOf(const std::string& value) { return value[0] == '/' ? PosixToWin(value) : value; }

}  // namespace

bool ReadDesktopEntry(const std::string& text, std::map<std::string, std::string>* keys) {
  keys->clear();
  if (text.find('\0') != std::string::npos || !IsValidUtf8(text)) return false;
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
      // The entry's own group comes first; anything after it (actions) is not the entry.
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
    (*keys)[line.substr(0, keyEnd)] = Unescape(line.substr(valueStart));
  }
  return sawEntry;
}

bool ParseDesktopEntry(const std::string& text, LinkTarget* out) {
  std::map<std::string, std::string> keys;
  if (!ReadDesktopEntry(text, &keys)) return false;
  const std::string &type = keys["Type"], &exec = keys["Exec"], &path = keys["Path"], &icon = keys["Icon"];
  if (type != "Application" || exec.empty()) return false;

  std::vector<std::string> args;
  if (!DesktopExecArguments(exec, nullptr, &args)) return false;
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
