// Runs a piece of a test as a user without root's right to write any file.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace wavtest {

// The user and group "nobody", as whom a test running as root works.
inline constexpr uid_t kNobody = 65534;

// Runs `body` directly when the tests do not run as root, else in a child
// process that has become "nobody". The result is the body's exit code
// (0..99); 100 and above say that the child could not be set up.
inline int AsOrdinaryUser(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child < 0) return 100;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      _exit(101);
    }
    _exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 102;
  return WEXITSTATUS(status);
}

}  // namespace wavtest
