// The codes rendered by a real terminal: a helper runs under tmux, and the pane's contents
// (capture-pane -e -p) show the colours, cursor moves and clears; the queries are answered by
// tmux.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace foundry::tmux_test {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A tmux server of its own (its socket in a fresh directory), with one 80x24 pane that runs a
// helper scenario of this program and stays after it ends.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    std::string tmpl = ::testing::TempDir() + "ttypaint_tmux.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    tmux_ = "tmux -S '" + dir_ + "/socket' -f /dev/null ";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    run(tmux_ + "kill-server 2>/dev/null");
    std::filesystem::remove_all(dir_);
  }
  // Starts the scenario in a new session (the options set before it runs) and waits until it
  // has written its result.
  void start(const std::string& scenario, const std::string& options) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string command = "env TTYPAINT_HELPER=" + scenario + " TTYPAINT_RESULT='" + dir_ +
                          "/result' TERM=tmux-256color '" + self + "'";
    run(tmux_ + "new-session -d -x 80 -y 24 \"sleep 0.3; " + command + "\" \\; set-option -g remain-on-exit on" +
        options + " 2>&1");
    for (int i = 0; i < 200; ++i) {
      if (!result().empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the scenario did not finish";
  }
  std::vector<std::string> pane(bool escapes) {
    std::string text = run(tmux_ + "capture-pane -p" + (escapes ? " -e" : "") + " 2>&1");
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    lines.resize(24);
    return lines;
  }
  std::string result() {
    std::ifstream in(dir_ + "/result", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, tmux_;
};

TEST_F(TmuxTest, CodesTakeEffect) {
  start("scene", "");
  std::vector<std::string> plain = pane(false);
  EXPECT_EQ(plain[0], "012");                      // written, then cleared from column 3
  EXPECT_EQ(plain[2], "     ATRED");               // row 2, column 5
  EXPECT_EQ(plain[4], "     UL");                  // two down, five back from after "RED"
  EXPECT_EQ(plain[5], "up");                       // one line up, at its start
  EXPECT_EQ(plain[6], "RGB");
  EXPECT_EQ(plain[8], "link");
  EXPECT_EQ(plain[9], "end");
  EXPECT_EQ(plain[1], "");                         // the screen was cleared
  std::vector<std::string> styled = pane(true);
  EXPECT_NE(styled[2].find("\x1B[1m\x1B[31mRED"), std::string::npos) << styled[2];
  EXPECT_NE(styled[4].find("\x1B[4m"), std::string::npos) << styled[4];
  EXPECT_NE(styled[4].find("\x1B[48;5;208mUL"), std::string::npos) << styled[4];
  EXPECT_NE(styled[6].find("\x1B[38;2;255;128;0mRGB"), std::string::npos) << styled[6];
}

TEST_F(TmuxTest, QueriesAreAnswered) {
  start("tmux-queries", " \\; select-pane -P 'fg=#102030,bg=#1a2b3c'");
  EXPECT_EQ(result(),
            "4 11|24 80|4 11|1010 2020 3030|1a1a 2b2b 3c3c||BlockBuffering Nothing echo=1 icanon=1");
}

}  // namespace foundry::tmux_test
