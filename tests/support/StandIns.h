// Recording stand-ins for outside programs: scripts that write the folder
// they were started in and their arguments, so a test sees exactly what the
// program would have run, without running it.
#pragma once

#include <string>
#include <vector>

namespace bftest {

struct StartedProgram {
  std::string cwd;
  std::vector<std::string> args;  // after argv[0]
};

class StandIns {
public:
  // The scripts go to <posixFolder>/bin, their records to <posixFolder>/records.
  explicit StandIns(const std::string& posixFolder);

  // A stand-in called name, in the bin folder or in posixFolder, ending with
  // exitStatus; it uses only shell built-ins, so PATH may hold the bin folder alone.
  void Add(const std::string& name, const std::string& posixFolder = "", int exitStatus = 0);
  const std::string& BinFolder() const { return m_bin; }

  // What the stand-in was started with, once it has finished; waits up to
  // timeoutMs, and an empty record when it never ran. The record is removed,
  // so the next start is seen afresh.
  StartedProgram WaitFor(const std::string& name, int timeoutMs = 20000);
  bool WasStarted(const std::string& name) const;

private:
  std::string Record(const std::string& name) const { return m_records + "/" + name; }
  std::string m_bin;
  std::string m_records;
};

}  // namespace bftest
