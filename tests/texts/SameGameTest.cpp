// SPDX-License-Identifier: GPL-2.0-or-later
// Every stored scripted game played in each language goes the same way as
// in German: the same screens, the same waits at the same moments, the same
// typed lines taken, the same pictures and fields with the same numbers, to
// the same end. What the game tells its front end is compared, wait by
// wait; only the words differ.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plain/PlainPlatform.h"
#include "texts/GameText.h"
#include "top/RunGame.h"

namespace kavrek {
namespace {

// What one wait was for, without its words.
std::string toldShape(const Activity& a, Nanos now) {
  std::ostringstream out;
  out << "t=" << now << " screen " << a.screen << " awaits " << static_cast<int>(a.awaiting);
  if (a.line.open || a.line.taken) {
    out << " line row " << a.line.row << (a.line.open ? " open" : "") << (a.line.taken ? " taken " : " ")
        << a.line.text.size() << " typed";
  }
  if (!a.highlight.empty()) out << " menu";
  for (const Picture& p : a.pictures) out << " picture " << p.firstRow << "-" << p.lastRow;
  for (const Field& f : a.fields) {
    out << " field " << f.row << "," << f.column << "/" << f.width << "=" << f.value << "/" << f.limit;
  }
  for (const Passage& p : a.passages) out << " passage row " << p.row;
  return out.str();
}

// Plays the scripted platform and keeps what the game told it, in order.
class ToldLog final : public Platform {
 public:
  explicit ToldLog(Platform& p) : p_(p) {}
  Nanos now() override { return p_.now(); }
  // Which rows hold anything, after what was told: the same in every
  // language, whose lines stand where the German ones do.
  void present(const Screen& s) override {
    if (!told.empty()) {
      std::string rows = " rows ";
      for (int r = 1; r <= Screen::kRows; ++r) {
        bool used = false;
        for (int c = 1; c <= Screen::kCols; ++c) used = used || s.at(r, c).ch != ' ';
        rows += used ? '#' : '.';
      }
      told.back() += rows;
    }
    p_.present(s);
  }
  void tell(const Activity& a) override {
    told.push_back(toldShape(a, p_.now()));
    p_.tell(a);
  }
  void happened(Event e) override {
    told.push_back("t=" + std::to_string(p_.now()) + " event " + std::to_string(static_cast<int>(e)));
    p_.happened(e);
  }
  [[nodiscard]] bool wait(Nanos d, std::vector<KeyEvent>& out) override { return p_.wait(d, out); }
  void wake() override { p_.wake(); }
  void shutdown() override { p_.shutdown(); }
  void notice(std::string_view t) override { p_.notice(t); }

  std::vector<std::string> told;

 private:
  Platform& p_;
};

struct Played {
  int status = -1;
  std::vector<std::string> told;
};

Played play(const std::filesystem::path& keys, const GameText& text) {
  const int in = ::open(keys.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_GE(in, 0) << keys;
  EXPECT_GE(out, 0);
  Played played;
  {
    plain::WriterOptions options;
    options.language = std::string(text.language);
    plain::ScriptedPlatform script(in, out, options);
    ToldLog log(script);
    played.status = playKavrek(log, script, false, text);
    played.told = std::move(log.told);
  }
  ::close(in);
  ::close(out);
  return played;
}

std::vector<std::filesystem::path> goldenScripts() {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(KAVREK_GOLDEN_DIR)) {
    if (e.path().extension() == ".keys") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SameGame, EveryScriptGoesTheSameWayInEveryLanguage) {
  const auto scripts = goldenScripts();
  ASSERT_GE(scripts.size(), 20u);
  for (const auto& keys : scripts) {
    SCOPED_TRACE(keys.filename().string());
    const Played de = play(keys, german());
    ASSERT_GT(de.told.size(), 3u);
    for (const GameText* text : languages()) {
      if (text == &german()) continue;
      SCOPED_TRACE(std::string(text->language));
      const Played other = play(keys, *text);
      EXPECT_EQ(other.status, de.status);
      ASSERT_EQ(other.told.size(), de.told.size());
      for (std::size_t i = 0; i < de.told.size(); ++i) {
        ASSERT_EQ(other.told[i], de.told[i]) << "told " << i + 1 << " of " << de.told.size();
      }
    }
  }
}

// The comparison can fail: a game that goes another way tells another
// sequence: here two losing screens of the opening's answers, each followed
// by the game-over screen and the title.
TEST(SameGame, AnotherWayTellsAnotherSequence) {
  const std::string dir = ::testing::TempDir();
  const std::filesystem::path a = dir + "/same-game-a.keys", b = dir + "/same-game-b.keys";
  {
    FILE* f = std::fopen(a.c_str(), "w");
    std::fputs("\n1\n\n", f);
    std::fclose(f);
    f = std::fopen(b.c_str(), "w");
    std::fputs("\n2\n\n", f);
    std::fclose(f);
  }
  const Played x = play(a, german());
  const Played y = play(b, english());
  EXPECT_NE(x.told, y.told);
  EXPECT_EQ(play(a, english()).told, x.told);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

}  // namespace
}  // namespace kavrek
