// Runs the real tapwright-cli for the command line's tests: in a folder of
// the test's own, which is also its HOME, with stdout and stderr caught.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs tapwright-cli with `args` in `dir`, HOME and XDG_CONFIG_HOME under
// it; stdout and stderr go through the files .stdout and .stderr there.
// With `terminal`, stderr (and stdout) is a pseudo-terminal whose output
// is returned in `err`. `prepareChild` runs in the child last before the
// program starts: to change its environment and limits.
inline Result RunCli(const std::filesystem::path& dir, std::vector<std::string> args,
                     bool terminal = false, const std::function<void()>& prepareChild = {}) {
  std::string program = TAPWRIGHT_CLI;
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = (dir / ".stdout").string();
  const std::string errPath = (dir / ".stderr").string();

  Result result;
  int master = -1;
  const pid_t pid = terminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
  if (pid == 0) {
    if (!terminal) {
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
    }
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
    if (prepareChild) prepareChild();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (terminal) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the child has closed the terminal
      result.err.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!terminal) {
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
  }
  return result;
}

}  // namespace clitest
