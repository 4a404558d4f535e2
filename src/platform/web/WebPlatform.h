// SPDX-License-Identifier: GPL-2.0-or-later
// The browser front end: the text screen drawn on the page's canvas with the
// window's VGA renderer, the page's key-downs as the PC's keyboard, the
// speaker through an audio worklet, the screen's rows as text for screen
// readers, what the game is doing for the page's controls and its announcer.
// Built with emscripten; the page's script (site/page.js, which hands itself
// to the game's module as `page`) is the other half. Waits give control back
// to the page (Asyncify), so the page keeps running and the game costs
// nothing while it waits.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/sound/UnitStepper.h"
#include "platform/vga/VgaFont.h"
#include "platform/vga/VgaRender.h"

namespace kavrek {

class WebPlatform : public Platform, public SoundOutput {
 public:
  // `font`: the glyphs to draw with; `sampleRate`: the page's audio rate.
  WebPlatform(const VgaFont& font, int sampleRate);

  // --- Platform -------------------------------------------------------------
  Nanos now() override;
  void present(const Screen& screen) override;
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override { woken_ = true; }
  void shutdown() override;
  void notice(std::string_view text) override;
  void tell(const Activity& activity) override;

  // The game as plain text, as a transcript writes it: kept whole for the
  // page's download, and what each wait adds handed to the page's announcer,
  // so that the page says the same words as plain text.
  void write(const std::string& text) {
    transcript_ += text;
    unsaid_ += text;
  }
  const std::string& transcript() const { return transcript_; }

  // --- SoundOutput: the speaker stepped inside wait() ------------------------
  void attach(SoundSource* source) override { stepper_.attach(source); }
  void started(Nanos now) override { stepper_.start(now); }
  void close() override;

 private:
  void draw(Nanos t);
  void draw(vga::Phases phases);
  void sendSound();
  void takeKeys();
  void announce();
  void holdPictureColours(Screen& screen);
  Nanos pageNow() const;
  bool nothingToShow(Nanos deadline, Nanos t, bool drew);

  VgaFont font_;
  vga::Canvas canvas_;
  Screen shown_{};
  std::array<std::string, Screen::kRows> rowsSent_{};
  std::vector<std::uint8_t> rgba_;
  Nanos displayStart_ = 0;
  Nanos lastYield_ = 0;
  Nanos midnightOffset_ = 0;
  double startMillis_ = 0;
  bool woken_ = false;
  bool closed_ = false;
  // Whether anything reached the page since the last wait: a frame, a row,
  // words, what the game is doing, sound.
  bool sent_ = false;
  // Running the waits slept through (see wait()): the clock reads each one's
  // deadline, until the one that the key woke the page in.
  bool catchingUp_ = false;
  Nanos caughtUpTo_ = 0;
  Nanos wokenAt_ = 0;
  std::deque<KeyEvent> keys_;
  Activity told_{};
  bool toldAny_ = false;
  std::vector<Picture> heldFor_;
  Screen held_{};
  std::string transcript_;
  std::string unsaid_;
  UnitStepper stepper_;
};

}  // namespace kavrek

namespace kavrek {
// The page's platform, with the built-in font and the page's audio rate. On
// failure `error` says why.
std::unique_ptr<WebPlatform> openWebPage(std::string& error);
}  // namespace kavrek
