// SPDX-License-Identifier: GPL-2.0-or-later
// Typed-line input: the prompt, the little line editor the player types the
// story's choices with, and the clean-up of what was typed into the reply.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/Console.h"
#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek {

namespace {

constexpr std::size_t kMaxTyped = 255;
constexpr int kInsertFirstScanLine = 4;

bool isFunctionKey(const std::string& key) {
  for (int n = 1; n <= 12; ++n) {
    if (key == keys::function(n)) return true;
  }
  return false;
}

// Puts the cursor back to what hide/show cursor last set, however the line
// ends (Enter, or the break that ends the program).
class CursorOverride {
 public:
  explicit CursorOverride(Console& con) : con_(con) {}
  ~CursorOverride() { con_.setCursorOverride(std::nullopt); }
  CursorOverride(const CursorOverride&) = delete;
  CursorOverride& operator=(const CursorOverride&) = delete;

 private:
  Console& con_;
};

// One typed line on the screen. The typed text starts where the prompt left
// the cursor and flows on like printed text: past column 80 onto the next row,
// and from row 24 by scrolling the window, which moves the start up a row.
class LineEditor {
 public:
  // startCol may be 81: the prompt ended in column 80 and the text begins on
  // the next row.
  LineEditor(Console& con, std::string_view prompt, int startRow, int startCol, bool number)
      : con_(con), prompt_(prompt), startRow_(startRow), startCol_(startCol), number_(number) {}

  // Lets the player type until Enter; returns the typed text with the line
  // ended. Ctrl+C and Ctrl+Break end the program from here.
  std::string run() {
    CursorOverride restore(con_);
    showCursor();
    tell(false);
    for (;;) {
      const std::string key = nextKey();
      if (key == keys::kEnter) break;
      handle(key);
      showCursor();
      tell(false);
    }
    tell(true);
    moveTo(text_.size());
    con_.lineBreak();
    return text_;
  }

 private:
  std::string nextKey() {
    for (;;) {
      std::string key = con_.pollKey();
      if (!key.empty()) return key;
      const Console::Awaits typing(con_, Awaiting::kLine);
      con_.pumpUntil(kForever);
    }
  }

  // The line as it stands, for the platform; `taken` once Enter took it.
  void tell(bool taken) {
    con_.setTypedLine(TypedLine{prompt_, text_, static_cast<int>(pos_), insert_, !taken, taken, startRow_,
                                startCol_, number_});
  }

  void handle(const std::string& key) {
    const std::size_t len = text_.size();
    if (key.size() == 1) {
      const auto ch = static_cast<unsigned char>(key[0]);
      if (key == keys::kCtrlC) interrupt();
      if (key == keys::kBackspace) {
        if (pos_ > 0) {
          --pos_;
          erase(pos_, 1);
        } else {
          erase(0, 1);
        }
      } else if (key == keys::kEsc) {
        insert_ = false;
        erase(0, len);
        pos_ = 0;
      } else if (key == keys::kTab) {
        do {
          if (!type(' ')) break;
        } while (pos_ % 8 != 0);
      } else if (ch >= 32 && ch != 127) {
        type(static_cast<char>(ch));
      } else {
        con_.beep();
      }
      return;
    }
    if (key == keys::kCtrlBreak) interrupt();
    if (key == keys::kLeft) {
      insert_ = false;
      if (pos_ > 0) --pos_;
    } else if (key == keys::kRight) {
      insert_ = false;
      if (pos_ < len) {
        ++pos_;
      } else {
        type(' ');
      }
    } else if (key == keys::kCtrlLeft) {
      insert_ = false;
      while (pos_ > 0 && text_[pos_ - 1] == ' ') --pos_;
      while (pos_ > 0 && text_[pos_ - 1] != ' ') --pos_;
    } else if (key == keys::kCtrlRight) {
      insert_ = false;
      while (pos_ < len && text_[pos_] != ' ') ++pos_;
      while (pos_ < len && text_[pos_] == ' ') ++pos_;
    } else if (key == keys::kHome) {
      insert_ = false;
      pos_ = 0;
    } else if (key == keys::kEnd) {
      insert_ = false;
      pos_ = len;
    } else if (key == keys::kCtrlEnd) {
      insert_ = false;
      erase(pos_, len - pos_);
    } else if (key == keys::kDel) {
      erase(pos_, 1);
    } else if (key == keys::kIns) {
      insert_ = !insert_;
    } else if (isFunctionKey(key)) {
      // Function keys mean nothing here.
    } else {
      con_.beep();
    }
  }

  // Types one character at the typing position; false (with a beep) when the
  // line is full.
  bool type(char ch) {
    if (insert_ || pos_ == text_.size()) {
      if (text_.size() >= kMaxTyped) {
        con_.beep();
        return false;
      }
      text_.insert(pos_, 1, ch);
    } else {
      text_[pos_] = ch;
    }
    redraw(pos_, 0);
    ++pos_;
    return true;
  }

  void erase(std::size_t at, std::size_t count) {
    if (at >= text_.size() || count == 0) return;
    if (count > text_.size() - at) count = text_.size() - at;
    text_.erase(at, count);
    redraw(at, count);
  }

  // Writes the text from index `from` to its end again, then `cleared`
  // blanks where the removed characters stood.
  void redraw(std::size_t from, std::size_t cleared) {
    moveTo(from);
    for (std::size_t i = from; i < text_.size() + cleared; ++i) {
      // Writing beyond row 24 scrolls the window: the text's start moves up.
      if (rowOf(i) > 24) --startRow_;
      con_.writeChar(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : std::uint8_t{' '});
    }
  }

  // The screen offset of index i from the start of the typed text's first row.
  long offset(std::size_t i) const { return static_cast<long>(startCol_ - 1) + static_cast<long>(i); }
  int rowOf(std::size_t i) const { return startRow_ + static_cast<int>(offset(i) / 80); }

  // Puts the console's cursor where index i of the text is (or would be)
  // written. A place in column 1 right after a full row is taken as the
  // pending-wrap state at the end of that row, as printing leaves it, so that
  // the new row is only started (or the window scrolled) by writing there.
  // The cursor shown on a character that already stands in column 1 is put
  // on that character instead.
  void moveTo(std::size_t i, bool writing = true) {
    const long o = offset(i);
    const int row = startRow_ + static_cast<int>(o / 80);
    if (o > 0 && o % 80 == 0 && (writing || i == text_.size())) {
      con_.moveCursor(row - 1, 81);
    } else {
      con_.moveCursor(row, static_cast<int>(o % 80) + 1);
    }
  }

  void showCursor() {
    moveTo(pos_, false);
    const auto [first, last] = con_.lastShownShape();
    con_.setCursorOverride(std::pair{insert_ ? kInsertFirstScanLine : first, last});
  }

  [[noreturn]] void interrupt() {
    // The line is given up, not taken: no reply.
    con_.setTypedLine(TypedLine{});
    moveTo(text_.size());
    con_.writeText("*Unterbrochen*");
    con_.lineBreak();
    con_.writeText("Beliebige Taste zum Fortsetzen drücken"_cp);
    con_.pumpNow();
    con_.discardKeys();
    con_.waitForKeyDown(kForever);
    con_.lineBreak();
    con_.endProgram();
  }

  Console& con_;
  std::string prompt_;
  int startRow_;
  int startCol_;
  bool number_;
  std::string text_;
  std::size_t pos_ = 0;
  bool insert_ = false;
};

// The reply in the typed text, or nothing when the text goes on after it.
std::optional<std::string> cleanUp(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    const std::size_t close = text.find('"');
    if (close == std::string_view::npos) return std::string(text);
    for (char c : text.substr(close + 1)) {
      if (c != ' ') return std::nullopt;
    }
    return std::string(text.substr(0, close));
  }
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos) return std::nullopt;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string Console::readLine(std::string_view prompt, bool number) {
  for (;;) {
    writeText(prompt);
    LineEditor editor(*this, prompt, screen_.cursorRow, screen_.cursorCol, number);
    const std::string typed = editor.run();
    if (auto reply = cleanUp(typed)) return *reply;
    lineBreak();
    writeText("Korrigieren Sie die Eingabe");
    lineBreak();
  }
}

}  // namespace kavrek
