// Test environments: a private home (HOME and the XDG homes point
// into a temporary folder for the test's lifetime) and environment changes
// undone at the end of a test.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "TestSupport.h"

namespace bftest {

// Sets or clears variables; the old values come back with the object.
class ScopedEnv {
public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (const auto& [name, old] : m_saved) {
      if (old)
        setenv(name.c_str(), old->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

private:
  void Save(const std::string& name) {
    if (m_saved.count(name)) return;
    const char* v = getenv(name.c_str());
    m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> m_saved;
};

// HOME at <temp>/home, with XDG_CONFIG_HOME and XDG_DATA_HOME left to their
// defaults below it.
class TempHome {
public:
  TempHome() {
    m_home = m_dir.PosixPath("home");
    mkdir(m_home.c_str(), 0700);
    m_env.Set("HOME", m_home);
    m_env.Unset("XDG_CONFIG_HOME");
    m_env.Unset("XDG_DATA_HOME");
  }
  const std::string& Home() const { return m_home; }
  std::string Path(const std::string& rel) const { return m_home + "/" + rel; }
  std::string Trash() const { return m_home + "/.local/share/Trash"; }
  const TempDir& Dir() const { return m_dir; }
  ScopedEnv& Env() { return m_env; }

private:
  TempDir m_dir;
  ScopedEnv m_env;
  std::string m_home;
};

}  // namespace bftest
