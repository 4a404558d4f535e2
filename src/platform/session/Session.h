// SPDX-License-Identifier: GPL-2.0-or-later
// A game session assembled from the program's options, for the native
// program and the page alike: on the front end that shows the game, a
// replay of a recording, transcripts and a recording of the keys, stacked
// always in the same order, with the race's help above them all (so that a
// recording keeps F2 where it was pressed), and afterwards what of it went
// wrong, as messages for the player. The rules that hang on the options
// live here once: a replay has the race's help as its recording had it at
// the start, whatever was asked (its F2 presses switch it again).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/outlet/Outlet.h"
#include "platform/plain/PlainWriter.h"
#include "platform/record/RecordingFile.h"

namespace kavrek::plain {
class TranscriptPlatform;
}
namespace kavrek::assist {
class RaceHelp;
}
namespace kavrek::record {
class RecordingPlatform;
class ReplayPlatform;
}  // namespace kavrek::record

namespace kavrek::session {

class SummaryPlatform;

// Where a text the session writes as the game goes is sent: a file it opens
// by name, a descriptor already open (taken over), or a function that is
// handed the text (the browser has no files). None of them: not written.
struct Text {
  std::string path;
  int fd = -1;
  outlet::TextFile::Sink sink;
  bool wanted() const { return !path.empty() || fd >= 0 || static_cast<bool>(sink); }
};

struct Options {
  std::string version;  // the program's: written in a recording, checked by a replay
  bool assist = false;  // the race's help, as asked for (a replay has its recording's)
  // A recording to play again: at the pace it was played, on the front end
  // that shows it and the sound output that is heard; or as fast as it can,
  // silent, its text written to `shown`.
  std::optional<record::Recording> replay;
  bool paced = true;
  Text shown;
  Text transcript;            // the game as plain text
  plain::WriterOptions text;  // how the transcripts are written
  // The game's language (its tag), written in a recording of the keys; a
  // replay is in its recording's, which the front end takes from there.
  std::string language{record::kGameLanguage};
  Text keys;             // the keys with their ticks (never during a replay)
  bool summary = false;  // keep what the game did, for summary()
  // Say where the player looks (the terminal's notice row, the window's
  // title) that a paced replay is one: keys ignored, Esc ends it.
  bool sayReplay = false;
};

// The game the session plays: on the platform and the sound output, with
// the race's help on or not; returns the exit status.
using Game = std::function<int(Platform&, SoundOutput&, bool assist)>;

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Whether the race's help is on at the start of this game.
  bool assist() const { return assist_; }
  // The race's help now: 0 off, else its level (F2 switches it).
  int helpLevel() const;

  // What the sound output's messages for the player go to (from any
  // thread): beside the game once it is assembled, and the last one said
  // again in the report.
  std::function<void(const std::string&)> noticeSink();

  // Stacks the session on `display`, the front end that shows the game,
  // with `device` (owned, may be empty) and `sound`, the sound output the
  // game steps (empty: the device; in an unpaced replay, the replay's own).
  // Every file named is opened first; false with a one-line reason if one
  // cannot be, the display given back.
  bool assemble(std::unique_ptr<Platform> display, std::unique_ptr<SoundOutput> device, SoundOutput* sound,
                std::string& error);

  // Plays `game` on the assembled session (the help says itself).
  int play(const Game& game);

  // After the game: the last notice, then what did not come out whole (the
  // sound's recording, the transcript, the key recording) and a replay that
  // did not fit the game, each a message for the player, appended to
  // `messages`. Returns `status`, made 1 if it was 0 and anything was amiss.
  int report(int status, std::vector<std::string>& messages);

  // The replay's outcome, after the game: why it did not fit (empty if it
  // did), and whether a key stopped it.
  std::string replayProblem() const;
  bool replayStoppedByKey() const;

  // With Options::summary, after the game: what it did (see Summary.h), as
  // lines for the player; empty without.
  std::string summary() const;

  Platform& platform() { return *platform_; }
  SoundOutput& sound() { return *sound_; }

 private:
  Options options_;
  bool assist_;
  std::unique_ptr<SoundOutput> device_;  // outlives the platforms that play on it
  std::unique_ptr<Platform> platform_;
  Platform* display_ = nullptr;  // the front end that shows the game
  SoundOutput* sound_ = nullptr;
  record::ReplayPlatform* replay_ = nullptr;
  plain::TranscriptPlatform* transcript_ = nullptr;
  record::RecordingPlatform* keys_ = nullptr;
  assist::RaceHelp* help_ = nullptr;
  SummaryPlatform* summary_ = nullptr;
  std::mutex noticeMutex_;
  std::string lastNotice_;
  Platform* shownOn_ = nullptr;  // where notices go, while the game plays
};

}  // namespace kavrek::session
