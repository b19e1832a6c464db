// Every test runs with a home of its own: HOME and the XDG folders point
// into a fresh folder made for that test, so that nothing a test runs (Qt's
// file dialog keeps its history in the user's configuration, fonts and
// caches look there too) reads or writes the real user's files.
//
// All homes of one test program live in one folder under /tmp, removed
// when the program ends (also when it only lists its tests); each test gets its own folder in it,
// removed when the test ends. The first one serves everything that runs before the first test, such
// as the QApplication of the Qt tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

// The folder of all homes, removed when the program exits.
class HomeRoot {
 public:
  HomeRoot() {
    char name[] = "/tmp/tapwright-test-XXXXXX";
    if (const char* made = ::mkdtemp(name)) m_path = made;
  }
  ~HomeRoot() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  HomeRoot(const HomeRoot&) = delete;
  HomeRoot& operator=(const HomeRoot&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

class IsolatedHome final : public ::testing::EmptyTestEventListener {
 public:
  explicit IsolatedHome(const std::string& root) : m_root(root) { Enter("start"); }

  void OnTestStart(const ::testing::TestInfo&) override {
    Leave();
    Enter("test-" + std::to_string(++m_count));
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    Leave();
    Enter("between-" + std::to_string(m_count));
  }

 private:
  void Enter(const std::string& name) {
    if (m_root.empty()) return;
    m_current = m_root + "/" + name;
    std::error_code ignored;
    for (const char* sub : {"", "/.config", "/.cache", "/.local/share", "/.local/state"}) {
      std::filesystem::create_directories(m_current + sub, ignored);
    }
    ::setenv("HOME", m_current.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_current + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_current + "/.cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_current + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (m_current + "/.local/state").c_str(), 1);
  }
  void Leave() {
    std::error_code ignored;
    if (!m_current.empty()) std::filesystem::remove_all(m_current, ignored);
  }

  const std::string m_root;
  std::string m_current;
  int m_count = 0;
};

// Registered before main runs, so that the homes are in place also for the
// test programs that have a main of their own.
HomeRoot gRoot;
[[maybe_unused]] const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new IsolatedHome(gRoot.Path()));
  return true;
}();

}  // namespace
