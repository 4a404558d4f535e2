// SPDX-License-Identifier: GPL-2.0-or-later
// The hardware the game was written for, as a handful of calls: a text screen
// of 25 x 80 cells, a keyboard that reports every key going down, a clock, and
// a one-voice speaker stepped by a periodic timer. Front ends (a real terminal,
// an SDL window, the simulated platform used by the tests) implement it; nothing
// of the game's rules lives behind it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek {

// Time in nanoseconds.
using Nanos = std::int64_t;

constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kForever = INT64_MAX;
// The system timer: 1193182 Hz divided by 65536 gives one clock tick.
constexpr std::int64_t kPitHz = 1'193'182;
// Exact products of times and the timer frequency need more than 64 bits.
__extension__ using Wide = __int128;

// Divides, rounding up (for the non-negative times the game uses).
constexpr Wide ceilDiv(Wide a, Wide b) {
  return (a + b - 1) / b;
}

// The first nanosecond of tick n, so that tickAt(tickStart(n)) == n.
constexpr Nanos tickStart(std::int64_t n) {
  return static_cast<Nanos>(ceilDiv(Wide{n} * 65536 * kSecond, kPitHz));
}
// The tick that time t falls in.
constexpr std::int64_t tickAt(Nanos t) {
  return static_cast<std::int64_t>(Wide{t} * kPitHz / (Wide{65536} * kSecond));
}
// The sound player's unit is 1/32 of a tick (2048 timer counts, about 1.7 ms).
constexpr Nanos unitStart(std::int64_t n) {
  return static_cast<Nanos>(ceilDiv(Wide{n} * 2048 * kSecond, kPitHz));
}
constexpr std::int64_t unitAt(Nanos t) {
  return static_cast<std::int64_t>(Wide{t} * kPitHz / (Wide{2048} * kSecond));
}
static_assert(tickAt(tickStart(786520)) == 786520 && tickAt(tickStart(786520) - 1) == 786519);
static_assert(unitAt(unitStart(12345677)) == 12345677 && unitAt(unitStart(12345677) - 1) == 12345676);

// One character cell: a code page 437 byte and a text attribute
// (bits 0-3 foreground, bits 4-6 background, bit 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;

  int fg() const { return attr & 0x0F; }
  int bg() const { return (attr >> 4) & 0x07; }
  bool blink() const { return (attr & 0x80) != 0; }
  friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr std::uint8_t makeAttr(int fg, int bg, bool blink) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (blink ? 0x80 : 0));
}

// What the display shows: all 25 rows, and the hardware cursor.
struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  std::array<Cell, kRows * kCols> cells{};
  int cursorRow = 1;  // 1..25
  int cursorCol = 1;  // 1..81: 81 is the pending wrap after column 80
  bool cursorVisible = false;
  int scanFirst = 6;  // cursor shape in scan lines of the 16-line cell
  int scanLast = 7;

  Cell& at(int row, int col) { return cells[static_cast<std::size_t>((row - 1) * kCols + (col - 1))]; }
  const Cell& at(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
  }
  // Where the cursor shows: the pending-wrap column 81 shows in column 80.
  int shownCursorCol() const { return cursorCol > kCols ? kCols : cursorCol < 1 ? 1 : cursorCol; }
  // The characters of one row as a byte string (80 bytes).
  std::string rowText(int row) const;
  friend bool operator==(const Screen&, const Screen&) = default;
};

// One key going down (auto-repeat included). `code` is what the keyboard
// buffer receives: one code page 437 byte for an ordinary key, 0 and the scan
// code for an extended key, or nothing for a key that produces no character
// (Shift, Ctrl, Alt, Caps Lock alone).
struct KeyEvent {
  std::string code;
};

// The speaker's player, as the front end sees it. Implemented by the game's
// Speaker; the sound output steps it once per unit from its audio callback or
// a timer and sounds the frequency it reports.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Advance the player by one unit. Called from the sound output's thread
  // (or, on the simulated platform, from the game's own thread).
  virtual void stepUnit() = 0;
  // The frequency sounding now in Hz, or 0 for silence. Safe from any thread.
  virtual int frequency() const = 0;
  // True while the player has an entry sounding or queued.
  virtual bool busy() const = 0;
  // True from a step that woke a game call waiting for the player (a tone
  // in the foreground, a full queue) until that call has looked at the
  // queue again. An output that steps ahead of what is heard holds off its
  // next step meanwhile, so that the tone the call queues is there in time.
  // Safe from any thread.
  virtual bool awaited() const { return false; }
  // True when the next step finds nothing more to play: the entry sounding
  // is in its last unit and the queue is empty. An output that steps ahead
  // of what is heard gives the game a moment to queue its next tone then.
  virtual bool endsNext() const { return false; }
  // False while the next step is not known yet: a player whose steps were
  // taken elsewhere (a replay steps the game's speaker on its own clock and
  // hands the steps on) and the next has not come. An output never steps
  // it then, but waits: what it plays and records is the steps as taken.
  virtual bool ready() const { return true; }
};

// Where the speaker's square wave goes: an audio device, a silent timer, the
// simulated platform's tone log.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Called once at start-up, before anything is played.
  virtual void attach(SoundSource* source) = 0;
  // The player went from idle to busy at `now` on the game's clock (the
  // platform's now()): start stepping it, on the boundary of the unit grid
  // after `now` (any thread).
  virtual void started(Nanos now) = 0;
  // The program is ending: stop stepping and close the device (and a
  // recording, with its header brought up to date).
  virtual void close() = 0;
  // After close(): why a recording could not be written in full; empty when
  // it was, or when nothing was recorded.
  virtual std::string recordingError() const { return {}; }
};

// --- What the game is doing ------------------------------------------------
// The console tells the front end, before each present(), what the coming
// wait is for and what the screen holds beyond its cells: the pictures it
// shows by name and the labelled numbers that keep changing. A front end that
// tells the game to those who cannot see it (plain text, the page's
// announcer), shows controls (the page's A/B pad) or replays a recording uses
// this, never the game's text.

// What the coming wait is for.
enum class Awaiting : std::uint8_t {
  kNothing,  // a wait that no key ends: a delay, a tone played in the foreground
  kAnyKey,   // a pause: the next key going down goes on (with or without a time limit)
  kEnter,    // only Enter goes on
  kLine,     // a typed line: keys edit it, Enter ends it
  kMenu,     // the title menu's loop: Up and Down move, Enter chooses
  kRace,     // the refuelling race's loop: A and B alternately, Esc gives up
};

// The typed line while one is open, as line input holds it (code page 437).
// It is there from the moment the prompt is printed until Enter takes it:
// waits between its keys (a beep that has to wait for the one before it) tell
// it too, with awaiting == kNothing. When Enter takes the line, the console
// shows it once more, with `taken` set and the text as taken, even if no
// frame showed the last keys (they came faster than the screen).
struct TypedLine {
  std::string prompt;  // the prompt as printed before the typed text
  std::string text;    // what is typed so far
  int cursor = 0;      // the cursor's offset into text
  bool insert = false;
  bool open = false;    // a line is being typed (false: none, or just taken)
  bool taken = false;   // Enter has just taken it: the reply is `text`
  int row = 0;          // where the typed text begins (1-25, 81 for the next row's
  int column = 0;       // start); it flows on like printed text
  bool number = false;  // the reply the game wants is a number
  friend bool operator==(const TypedLine&, const TypedLine&) = default;
};

// A drawing on the screen, named so that it can be told in words.
struct Picture {
  std::string name;  // code page 437, the game's own word for it ("Tankstelle")
  int firstRow = 1;  // the rows it covers, 1-25
  int lastRow = 1;
  // Its own characters in those rows, 80 a row, as drawn (code page 437); a
  // blank where it leaves the screen free. A cell that shows anything else
  // was written over it later: text, not drawing.
  std::string drawing;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// A labelled number on the screen that keeps changing (the race's litres and
// time left).
struct Field {
  std::string name;  // code page 437 ("Tank", "Zeit")
  float value = 0;
  float limit = 0;   // the value it counts towards (0: none)
  std::string unit;  // code page 437, empty for none
  int row = 1;       // where it stands, its label included: row, first
  int column = 1;    // column and width
  int width = 0;
  // A countdown: about how many real seconds are left until it runs out, at
  // the pace it goes down (below 0: it is none).
  float seconds = -1;
  friend bool operator==(const Field&, const Field&) = default;
};

// Text in another language than the game's German (its few English lines),
// so that a front end that can say which language a text is in (the page's
// announcer) can say so.
struct Passage {
  std::string text;      // code page 437, as printed
  std::string language;  // a language tag ("en")
  int row = 1;           // the row it stands on, 1-25 (from column 1)
  friend bool operator==(const Passage&, const Passage&) = default;
};

struct Activity {
  Awaiting awaiting = Awaiting::kNothing;
  TypedLine line;  // while a line is typed (see TypedLine)
  // While awaiting == kAnyKey: the pause ends by itself too, when its time
  // is up (a key only shortens it).
  bool timed = false;
  std::string highlight;  // while awaiting == kMenu: the chosen entry's text
  // While awaiting == kMenu: every entry's text, top to bottom (code page
  // 437), so that the menu can be told as a menu without reading the screen.
  std::vector<std::string> choices;
  std::vector<Picture> pictures;  // those on the screen now
  std::vector<Field> fields;      // those on the screen now
  std::vector<Passage> passages;  // those on the screen now
  // One more each time the screen is cleared: a new number is a new screen
  // (even one that looks like the last, as a scene shown again).
  std::uint32_t screen = 0;
  // Which of the game's screens this is, by the name the game gives it
  // (ASCII, as the code names it: "TitleMenu", "InfoScreen", a story
  // screen such as "Opening" or "WrongCar", "CarPuzzle", "GameOver",
  // "Instructions", "Refuel", "PoliceArrive", "EscapeEnding", "Credits").
  // Empty on a cleared screen the game has not named yet. A front end that
  // says where the game went (a replay's summary) uses this, never the text.
  std::string scene;
  friend bool operator==(const Activity&, const Activity&) = default;
};

// What happens at a moment rather than lasting while the game waits: told
// once, as it happens, and not repeated in every frame.
enum class Event : std::uint8_t {
  // The game took a key: from its buffer, or a key going down that ends a
  // wait for any key. The game takes keys in its own time, a clock step
  // after one another, so this comes at the same step whether the key came
  // early or late within the step it came in.
  kKeyTaken,
  // The refuelling race's opt-in help is on: told before the game begins
  // when it was asked for from the start, and by the help itself each time
  // F2 switches it on during the game.
  kAssistOn,
};

// A call added here is passed on in Forwarding.h too (the layers test
// checks), so that every decorator and test platform gets it.
class Platform {
 public:
  virtual ~Platform() = default;

  // Monotonic time since the local midnight of the day the program started.
  // It is never wrapped: past the next midnight it goes on above 24 hours.
  virtual Nanos now() = 0;

  // Show the screen. The front end keeps what it last showed and sends only
  // the difference. Called by the console whenever the game is about to wait.
  virtual void present(const Screen& screen) = 0;

  // What the game is doing: called by the console just before each
  // present(), with what the coming wait is for and what the screen holds.
  // The console presents the screen before every wait, and once more when
  // Enter takes a typed line (line.taken), with no wait after it.
  virtual void tell(const Activity& activity) { (void)activity; }

  // Something happened (see Event). Told between the frames, on the game's
  // thread.
  virtual void happened(Event event) { (void)event; }

  // Block until a key event has arrived, the deadline has passed or wake()
  // has been called, whichever comes first; append every event that has
  // arrived to `out`. A deadline at or before now() only collects what is
  // already there.
  // Returns false once the display has gone away (the window was closed,
  // the terminal hung up, scripted input ran out); every later call returns
  // false at once. The game then ends the program. Never throws.
  [[nodiscard]] virtual bool wait(Nanos deadline, std::vector<KeyEvent>& out) = 0;

  // Ends a wait early. Safe to call from any thread (the sound player calls
  // it when it takes an entry from its queue).
  virtual void wake() = 0;

  // The program is ending: give the display and keyboard back as they were,
  // leaving the last screen visible.
  virtual void shutdown() = 0;

  // A message of the program's own for the player, never part of the game's
  // screen (for example why the game is silent): shown where the player
  // looks without disturbing the game (a status line, a title bar). The
  // program says the last one again once the display is given back, so a
  // front end need not. Safe from any thread; an empty text takes the
  // message away.
  virtual void notice(std::string_view text) { (void)text; }
};

}  // namespace kavrek
