// The test programs keep away from the real user's files: each test has a
// HOME and XDG folders of its own, fresh and empty.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string UsersHome() {
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir ? user->pw_dir : "";
}

bool IsInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

void ExpectAFreshHome() {
  const std::string home = Env("HOME");
  ASSERT_FALSE(home.empty());
  EXPECT_NE(std::filesystem::weakly_canonical(home),
            std::filesystem::weakly_canonical(UsersHome()));
  EXPECT_TRUE(IsInside(home, "/tmp")) << home;
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    const std::string folder = Env(name);
    EXPECT_TRUE(IsInside(folder, home)) << name << "=" << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << name << "=" << folder;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << name << "=" << folder;
  }
}

// Two tests in a row: the second must not see what the first left behind.
TEST(IsolatedHome, EachTestHasAFreshHomeOfItsOwn) {
  ExpectAFreshHome();
  std::ofstream(Env("XDG_CONFIG_HOME") + "/left-behind.conf") << "x\n";
}

TEST(IsolatedHome, WhatAnEarlierTestLeftInItsHomeIsGone) { ExpectAFreshHome(); }

}  // namespace
