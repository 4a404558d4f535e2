// SPDX-License-Identifier: GPL-2.0-or-later
// The console: the only way the game reaches the screen and the keyboard.
// It owns the 25 x 80 cell model, the cursor and the colours, the rules by
// which text flows on the screen, and the first-in first-out keyboard buffer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace kavrek {

class Speaker;

// How the program ends where no return can reach: Ctrl+C in a typed line,
// or the display going away during any wait. Thrown by endProgram() and
// caught only by the game loop (runGame), which then ends the program the
// one way there is. Screens that end the program as their own next step
// (Beenden, Esc or the time-out in the refuelling game) return Next::Quit
// instead.
struct ProgramEnd {};

class Console {
 public:
  explicit Console(Platform& platform);

  // The speaker that sounds the console's beep (line input's refusals).
  // Wired by the game's context; without one the beep is silent.
  void attachSpeaker(Speaker* speaker) { speaker_ = speaker; }

  // --- screen --------------------------------------------------------------
  // Puts the display into 80 x 25 colour text mode: nothing to do on our
  // front ends, which always show that mode.
  void startUp();
  // Rows 1-24 blank in the current colours, cursor to 1,1; row 25 untouched.
  void clearScreen();
  // An omitted row or column keeps the cursor's.
  void moveCursor(std::optional<int> row, std::optional<int> col = std::nullopt);
  void hideCursor();
  void showCursor(int firstScanLine, int lastScanLine);
  // Foreground 0-31 (16-31 blink), background 0-15 (only modulo 8 shows).
  void setColours(int fg, std::optional<int> bg = std::nullopt);

  // Prints the text (with the room check) and ends the line.
  void printLine(std::string_view text);
  // Prints a line in another language than the game's German (`language`
  // a tag such as "en") and tells the front ends so (Activity::passages).
  void printLineIn(std::string_view language, std::string_view text);
  // Prints the number in the plain form (" 0 " for zero) and ends the line.
  void printNumberLine(float value);
  // Prints the number through a template such as "##.#" or "Zeit: ###.#".
  void printWithTemplate(std::string_view tmpl, float value, bool endLine);

  // Typed-line input: prints the prompt, lets the player type and edit one
  // line, returns the cleaned-up reply. `number`: the reply the game wants
  // is a number (told to the front end; the line takes any text).
  std::string readLine(std::string_view prompt, bool number = false);

  // The oldest waiting key's code string, removed from the buffer; empty if
  // none is waiting. Never blocks.
  std::string pollKey();

  // The row the cursor is on (in the pending-wrap state, the row the next
  // character would go to).
  int cursorRow() const;
  int cursorColumn() const { return screen_.cursorCol; }  // 1-81

  // Ends the program: shows the screen as it is and unwinds to the game
  // loop, which stops the sound and gives the display back (status 0).
  [[noreturn]] void endProgram();
  // True once the display has gone away (the window was closed, the
  // terminal hung up, scripted input ran out).
  bool displayGone() const { return gone_; }
  // Shows the screen as it is now; the game loop does this once more as the
  // program ends, so that the last screen stays in view.
  void show();

  // --- lower-level pieces used by the rules above and by line input -------
  void writeChar(std::uint8_t ch);        // with the pending-wrap rule
  void writeText(std::string_view text);  // characters only, no room check
  void lineBreak();
  void beep();

  // --- keyboard and waiting -----------------------------------------------
  // Takes in every key event that has arrived, without waiting.
  void pumpNow();
  // Shows the screen, then waits until the deadline, a key event or a wake-up
  // and takes in what arrived. Should the display go away meanwhile, the
  // program ends (endProgram).
  void pumpUntil(Nanos deadline);
  // Shows the screen and waits until a key goes down after this call began
  // (returns true) or the deadline passes (returns false). The key stays in
  // the buffer.
  bool waitForKeyDown(Nanos deadline);
  // Number of key-down events seen since start (modifiers included).
  std::uint64_t keyDownCount() const { return keyDowns_; }
  // How many keys wait in the buffer.
  std::size_t keysWaiting() const { return buffer_.size(); }
  // A copy of the waiting keys' code strings, oldest first.
  std::deque<std::string> keyBuffer() const;
  void discardKeys();

  // One waiting key as the buffer keeps it: an ordinary key's byte, or
  // kExtended plus the scan code of an extended key (0 and the scan code);
  // kOther stands for a code of any other shape, kept aside in order.
  using WaitingKey = std::uint16_t;
  static constexpr WaitingKey kExtended = 0x100;
  static constexpr WaitingKey kOther = 0x200;

  // --- what the game is doing ---------------------------------------------
  // Told to the platform before every frame (see Platform::tell).
  const Activity& activity() const { return activity_; }
  // While one lives, the console's waits are for `what`; the innermost one
  // counts (a tone played in the foreground inside the race waits for
  // nothing). Outside any, waits are for nothing; a wait for a key going
  // down is always for any key.
  class Awaits {
   public:
    Awaits(Console& console, Awaiting what) : console_(console), before_(console.activity_.awaiting) {
      console_.activity_.awaiting = what;
    }
    ~Awaits() { console_.activity_.awaiting = before_; }
    Awaits(const Awaits&) = delete;
    Awaits& operator=(const Awaits&) = delete;

   private:
    Console& console_;
    Awaiting before_;
  };
  // Names the screen now shown (see Activity::scene); clearing the screen
  // takes the name away.
  void nameScreen(std::string_view name) { activity_.scene = name; }
  // The title menu's chosen entry, as its text.
  void setHighlight(std::string_view entry) { activity_.highlight = entry; }
  // Every entry of the menu now shown, as their texts, top to bottom.
  // Clearing the screen takes them away, with the chosen one.
  void setChoices(std::vector<std::string> entries) { activity_.choices = std::move(entries); }
  // Names the drawing now in rows firstRow-lastRow (drawn just before, before
  // any text is written over it). Clearing the screen takes it away.
  void namePicture(std::string_view name, int firstRow, int lastRow);
  // A labelled number on the screen, new or changed (by its name).
  void setField(const Field& field);
  // Line input's typed line (see TypedLine); a taken line is shown at once.
  void setTypedLine(const TypedLine& line);
  // The race's opt-in help is on (told to the platform; the race reads it).
  void setAssist(bool on) {
    assist_ = on;
    if (on) platform_.happened(Event::kAssistOn);
  }
  bool assist() const { return assist_; }

  // --- model access --------------------------------------------------------
  const Screen& screen() const { return screen_; }
  Platform& platform() { return platform_; }
  int foreground() const { return fg_; }  // 0-31
  int background() const { return bg_; }  // 0-7
  // The shape last set with show cursor (the display's underline before the
  // first): hiding the cursor does not forget it.
  std::pair<int, int> lastShownShape() const { return lastShown_; }

  // Line input shows the cursor while a line is typed, with its own shape in
  // insert mode (a shape), then puts back what hide and show cursor had set
  // (nullopt).
  void setCursorOverride(std::optional<std::pair<int, int>> shape);

 private:
  void scrollUp();
  void present();
  void takeIn();
  void pushKey(const std::string& code);
  std::string keyCode(WaitingKey key, std::size_t& otherIndex) const;
  std::uint8_t attr() const;

  // The cursor, as the game set it with hide and show cursor.
  struct CursorLook {
    bool visible;
    int scanFirst;
    int scanLast;
  };

  Platform& platform_;
  Speaker* speaker_ = nullptr;
  // The cells and the cursor (position, pending wrap in column 81, and how
  // it looks now).
  Screen screen_;
  int fg_ = 7;  // 0-31, blink when >= 16
  int bg_ = 0;  // 0-7
  std::pair<int, int> lastShown_{6, 7};
  // While line input shows its own cursor: the look to put back after.
  std::optional<CursorLook> overridden_;
  // The waiting keys, oldest first, in a ring that grows as needed and
  // gives its memory back once a big paste has been read.
  class KeyRing {
   public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    WaitingKey operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    void push(WaitingKey key);
    WaitingKey pop();
    void clear();

   private:
    std::vector<WaitingKey> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
  };
  KeyRing buffer_;
  std::deque<std::string> otherCodes_;  // the codes of the kOther entries
  std::uint64_t keyDowns_ = 0;
  std::vector<KeyEvent> incoming_;
  bool gone_ = false;
  bool assist_ = false;
  Activity activity_;
};

// String helpers of the game.
std::string characterString(int code);
std::string repeatedString(int count, char ch);

// Number forms, as pure functions.
std::string plainNumber(float value);
std::string templateNumber(std::string_view tmpl, float value);

}  // namespace kavrek
