// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/session/Session.h"

#include <unistd.h>

#include <utility>

#include "platform/assist/RaceHelp.h"
#include "platform/messages/Messages.h"
#include "platform/plain/Transcript.h"
#include "platform/record/RecordingPlatform.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/session/Summary.h"

namespace kavrek::session {
namespace {

// Opens a named file of `text` into its descriptor; false with the reason.
bool open(Text& text, outlet::OutputFile kind, std::string& error) {
  if (text.path.empty()) return true;
  text.fd = outlet::openOutputFile(text.path, kind, error);
  return text.fd >= 0;
}

void closeUnused(Text& text) {
  if (text.fd >= 0) ::close(text.fd);
  text.fd = -1;
}

std::unique_ptr<plain::TranscriptPlatform> transcriptOn(std::unique_ptr<Platform> inner, Text& text,
                                                        plain::WriterOptions options) {
  if (text.sink) return std::make_unique<plain::TranscriptPlatform>(std::move(inner), text.sink, options);
  const int fd = std::exchange(text.fd, -1);
  return std::make_unique<plain::TranscriptPlatform>(std::move(inner), fd, options);
}

}  // namespace

Session::Session(Options options)
    : options_(std::move(options)),
      // The race's help changes the game: a replay has it as the game had it.
      assist_(options_.replay ? options_.replay->assist : options_.assist) {}

Session::~Session() {
  closeUnused(options_.shown);
  closeUnused(options_.transcript);
  closeUnused(options_.keys);
}

std::function<void(const std::string&)> Session::noticeSink() {
  return [this](const std::string& text) {
    std::lock_guard lock(noticeMutex_);
    lastNotice_ = text;
    if (shownOn_ != nullptr) shownOn_->notice(text);
  };
}

bool Session::assemble(std::unique_ptr<Platform> display, std::unique_ptr<SoundOutput> device,
                       SoundOutput* sound, std::string& error) {
  const bool replaying = options_.replay.has_value();
  // The files first, so that none is made when another cannot be.
  if (!open(options_.transcript, outlet::OutputFile::kTranscript, error) ||
      (!replaying && !open(options_.keys, outlet::OutputFile::kKeyRecording, error))) {
    closeUnused(options_.transcript);
    display->shutdown();
    return false;
  }
  display_ = display.get();
  device_ = std::move(device);
  sound_ = sound != nullptr ? sound : device_.get();
  platform_ = std::move(display);
  if (replaying) {
    const bool paced = options_.paced;
    auto replay = std::make_unique<record::ReplayPlatform>(std::move(platform_), std::move(*options_.replay),
                                                           paced, paced ? sound_ : nullptr);
    options_.replay.reset();
    replay_ = replay.get();
    sound_ = replay.get();
    platform_ = std::move(replay);
    if (!paced && options_.shown.wanted()) {
      auto shown = transcriptOn(std::move(platform_), options_.shown, options_.text);
      // The text is written as the replay's clock moves, as scripted play writes it.
      plain::TranscriptPlatform* text = shown.get();
      replay_->watchClock([text] { return text->due(); }, [text](Nanos at) { text->dueAt(at); });
      platform_ = std::move(shown);
    }
  }
  if (options_.transcript.wanted()) {
    auto transcript = transcriptOn(std::move(platform_), options_.transcript, options_.text);
    transcript_ = transcript.get();
    platform_ = std::move(transcript);
  }
  if (!replaying && options_.keys.wanted()) {
    std::unique_ptr<record::RecordingPlatform> keys;
    if (options_.keys.sink) {
      keys = std::make_unique<record::RecordingPlatform>(std::move(platform_), options_.keys.sink,
                                                         options_.version, assist_, options_.language);
    } else {
      keys = std::make_unique<record::RecordingPlatform>(std::move(platform_),
                                                         std::exchange(options_.keys.fd, -1),
                                                         options_.version, assist_, options_.language);
    }
    keys_ = keys.get();
    platform_ = std::move(keys);
  }
  // The race's help above everything: the recording below keeps F2 as a key
  // at its tick, and the replay below switches the help there again. It
  // says itself where the player looks, and in the transcript.
  auto help = std::make_unique<assist::RaceHelp>(std::move(platform_), assist_ ? 1 : 0);
  help_ = help.get();
  platform_ = std::move(help);
  if (options_.summary) {
    // Outermost: it hears everything the game tells, as the game tells it.
    auto summary = std::make_unique<SummaryPlatform>(std::move(platform_));
    summary_ = summary.get();
    platform_ = std::move(summary);
  }
  std::lock_guard lock(noticeMutex_);
  shownOn_ = platform_.get();
  return true;
}

int Session::play(const Game& game) {
  // (The race's help says itself, where the player looks and in the
  // transcript, from the moment it is on.)
  if (replay_ != nullptr && options_.paced && options_.sayReplay) {
    // Said on the display only: a replay's transcript is the game's, as played.
    std::string said = messages::tr("a recording is playing: keys are ignored, Esc ends it");
    if (const std::string help = help_ != nullptr ? help_->said() : std::string(); !help.empty())
      said += "; " + help;
    display_->notice(said);
  }
  return game(*platform_, *sound_, assist_);
}

int Session::helpLevel() const {
  return help_ != nullptr ? help_->level() : 0;
}

int Session::report(int status, std::vector<std::string>& messages) {
  {
    std::lock_guard lock(noticeMutex_);
    shownOn_ = nullptr;
    // Said again once the display is given back, so that it reads as one line.
    if (!lastNotice_.empty()) messages.push_back(lastNotice_);
  }
  const auto amiss = [&](const std::string& message) {
    messages.push_back(message);
    if (status == 0) status = 1;
  };
  if (sound_ != nullptr) {
    if (const std::string failed = sound_->recordingError(); !failed.empty())
      amiss(messages::format("the recording is incomplete: %s", failed.c_str()));
  }
  if (transcript_ != nullptr) {
    if (const std::string failed = transcript_->error(); !failed.empty())
      amiss(messages::format("the transcript is incomplete: %s", failed.c_str()));
  }
  if (keys_ != nullptr) {
    if (const std::string failed = keys_->error(); !failed.empty())
      amiss(messages::format("the key recording is incomplete: %s", failed.c_str()));
  }
  if (const std::string problem = replayProblem(); !problem.empty())
    amiss(messages::format("the replay does not fit the game: %s", problem.c_str()));
  return status;
}

std::string Session::replayProblem() const {
  return replay_ != nullptr ? replay_->problem() : std::string{};
}

std::string Session::summary() const {
  return summary_ != nullptr ? summaryText(summary_->outcome()) : std::string{};
}

bool Session::replayStoppedByKey() const {
  return replay_ != nullptr && replay_->stoppedByKey();
}

}  // namespace kavrek::session
