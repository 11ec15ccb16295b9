/*
 * Add writes a shell script that records its working folder and arguments as cwd= and arg= lines
 * in <records>/<name>.rec, then creates <name>.done. WaitFor polls for that marker, then parses
 * and deletes both files, and WasStarted checks for the marker alone. Records are found by name
 * only.
 */
#include "StandIns.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"

namespace bftest {

namespace fs = std::filesystem;

StandIns::StandIns(const std::string& posixFolder) : m_bin(posixFolder + "/bin"), m_records(posixFolder + "/records") {
  fs::create_directories(m_bin);
  fs::create_directories(m_records);
}

void StandIns::Add(const std::string& name, const std::string& posixFolder, int exitStatus) {
  const std::string folder = posixFolder.empty() ? m_bin : posixFolder;
  fs::create_directories(folder);
  const std::string script = folder + "/" + name;
  const std::string record = Record(name);
  // The .done marker is written only after the .rec redirection has closed, so a reader that sees
  // the marker finds the whole record. An argument holding a newline would leave a line without
  // the arg= prefix, which WaitFor skips.
  WriteFileBytes(script,
                 "#!/bin/sh\n"
                 "{ printf 'cwd=%s\\n' \"$PWD\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > '" +
                     record + ".rec'\n: > '" + record + ".done'\nexit " + std::to_string(exitStatus) + "\n");
  chmod(script.c_str(), 0755);
}

StartedProgram StandIns::WaitFor(const std::string& name, int timeoutMs) {
  const std::string record = Record(name);
  for (int waited = 0; waited < timeoutMs && !fs::exists(record + ".done"); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  StartedProgram started;
  if (!fs::exists(record + ".done")) return started;
  const std::string text = ReadFileBytes(record + ".rec");
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    // With no final newline, eol is npos and npos - pos takes the rest of the text; pos then moves
    // to the end, which ends the loop.
    const std::string line = text.substr(pos, eol - pos);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    if (line.rfind("cwd=", 0) == 0) started.cwd = line.substr(4);
    if (line.rfind("arg=", 0) == 0) started.args.push_back(line.substr(4));
  }
  fs::remove(record + ".rec");
  fs::remove(record + ".done");
  return started;
}

bool StandIns::WasStarted(const std::string& name) const { return fs::exists(Record(name) + ".done"); }

}  // namespace bftest
