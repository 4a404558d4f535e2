// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/Cp437.h"
#include "platform/web/WebActivity.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebKeys.h"

namespace kavrek {
namespace {

constexpr Nanos kMillisecond = 1'000'000;
// A game that polls without waiting still lets the page handle its events
// this often.
constexpr Nanos kYieldEvery = 16 * kMillisecond;
// The longest the page sleeps through waits that would show nothing: the
// waits slept through are then run at once, so this bounds the work at a
// wake (the title menu: fifty passes).
constexpr Nanos kLongestStill = 5000 * kMillisecond;

}  // namespace

WebPlatform::WebPlatform(const VgaFont& font, int sampleRate)
    : font_(font),
      canvas_(font_),
      rgba_(static_cast<std::size_t>(vga::kWidth * vga::kHeight * 4)),
      stepper_(sampleRate) {
  startMillis_ = emscripten_get_now();
  midnightOffset_ = static_cast<Nanos>(std::llround(kavrek_js_midnight_ms() * 1e6));
  displayStart_ = now();
  lastYield_ = displayStart_;
}

Nanos WebPlatform::pageNow() const {
  return midnightOffset_ + static_cast<Nanos>(std::llround((emscripten_get_now() - startMillis_) * 1e6));
}

Nanos WebPlatform::now() {
  return catchingUp_ ? caughtUpTo_ : pageNow();
}

void WebPlatform::present(const Screen& screen) {
  shown_ = screen;
  if (kavrek_js_steady()) holdPictureColours(shown_);
  bool anyRow = false;
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string text = cp437::toUtf8(screen.rowText(r));
    auto& sent = rowsSent_[static_cast<std::size_t>(r - 1)];
    if (text != sent) {
      sent = text;
      kavrek_js_row(r, sent.c_str());
      anyRow = true;
      sent_ = true;
    }
  }
  if (anyRow) kavrek_js_rows_done();
  draw(now());
}

void WebPlatform::holdPictureColours(Screen& screen) {
  // A steady screen: a picture keeps the colours it was first shown in for
  // as long as it stays (the title's word flashes no more). Characters that
  // change are shown as they come.
  if (told_.pictures != heldFor_) {
    heldFor_ = told_.pictures;
    held_ = screen;
    return;
  }
  for (const Picture& p : told_.pictures) {
    for (int r = std::max(p.firstRow, 1); r <= std::min(p.lastRow, Screen::kRows); ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        Cell& now = screen.at(r, c);
        Cell& kept = held_.at(r, c);
        if (now.ch == kept.ch) {
          now.attr = kept.attr;
        } else {
          kept = now;
        }
      }
    }
  }
}

void WebPlatform::draw(Nanos t) {
  draw(kavrek_js_steady() ? vga::Phases{true, true} : vga::phasesAt(t - displayStart_));
}

void WebPlatform::draw(vga::Phases phases) {
  // A hidden page draws nothing; the canvas keeps what it last showed, so
  // the first draw once it is seen again brings it up to date.
  if (kavrek_js_hidden()) return;
  canvas_.setContrast(kavrek_js_contrast() != 0);
  const auto changed = canvas_.update(shown_, phases);
  if (!changed) return;
  const auto& px = canvas_.pixels();
  const auto first = static_cast<std::size_t>(changed->first * vga::kWidth);
  const auto last = static_cast<std::size_t>(changed->second * vga::kWidth);
  for (std::size_t i = first; i < last; ++i) {
    const std::uint32_t p = px[i];
    std::uint8_t* o = &rgba_[i * 4];
    o[0] = static_cast<std::uint8_t>(p >> 16);
    o[1] = static_cast<std::uint8_t>(p >> 8);
    o[2] = static_cast<std::uint8_t>(p);
    o[3] = 0xFF;
  }
  kavrek_js_blit(rgba_.data(), changed->first, changed->second);
  sent_ = true;
}

void WebPlatform::sendSound() {
  const auto segments = stepper_.takeSegments();
  if (segments.empty()) return;
  std::vector<double> data;
  data.reserve(segments.size() * 5);
  for (const auto& s : segments) {
    data.insert(data.end(), {static_cast<double>(s.frequency), static_cast<double>(s.firstUnit),
                             static_cast<double>(s.units), static_cast<double>(s.firstSample),
                             static_cast<double>(s.samples)});
  }
  kavrek_js_sound(data.data(), static_cast<int>(segments.size()));
  sent_ = true;
}

bool WebPlatform::nothingToShow(Nanos deadline, Nanos t, bool drew) {
  // The title menu on a steady screen or out of sight: its passes only
  // flash the title word, which is not shown; nothing else happens there
  // without a key.
  if (drew || deadline == kForever || deadline <= t || !keys_.empty() || woken_) return false;
  if (told_.awaiting != Awaiting::kMenu || stepper_.nextStep() != kForever) return false;
  return kavrek_js_steady() != 0 || kavrek_js_hidden() != 0;
}

bool WebPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  woken_ = false;
  announce();
  const bool drew = sent_;
  sent_ = false;
  if (catchingUp_) {
    // The waits slept through, run one after another as the game would
    // have run them, each ending at its deadline, until the one the key came
    // in (or the page woke) — from there on the clock is the page's again.
    if (deadline <= caughtUpTo_) return true;
    if (deadline <= wokenAt_) {
      caughtUpTo_ = deadline;
      return true;
    }
    catchingUp_ = false;
  }
  {
    const Nanos t = now();
    takeKeys();
    if (nothingToShow(deadline, t, drew)) {
      // Nothing would be shown before a key: the page sleeps until one comes
      // (or for a while), and the waits in between are run then.
      kavrek_js_sleep(static_cast<double>(kLongestStill / kMillisecond));
      const Nanos woke = pageNow();
      lastYield_ = woke;
      if (woke >= deadline) {
        catchingUp_ = true;
        wokenAt_ = woke;
        caughtUpTo_ = deadline;
        return true;
      }
    }
  }
  for (;;) {
    // The speaker first: every unit that is due, stopping when the player
    // takes an entry (the game may want to queue the next).
    Nanos t = now();
    while (!woken_ && stepper_.stepDue(t)) {
    }
    sendSound();
    takeKeys();
    // Keys go to a wait that would sleep, as on the PC a key goes down while
    // the game waits, and as a replay hands them over: a key the page
    // delivers only once the deadline has passed (its timers fire late)
    // waits for the game's next wait, so that the game first sees its
    // deadline come, as it did when the key was pressed.
    const auto handOver = [&] {
      for (auto& k : keys_) out.push_back(std::move(k));
      keys_.clear();
      return true;
    };
    if (!keys_.empty() && deadline > t) return handOver();
    if (woken_) return true;
    if (deadline <= t) {
      // A poll: nothing new; but a game that polls for long still lets the
      // page deliver its keys and draw.
      if (t - lastYield_ >= kYieldEvery) {
        lastYield_ = t;
        kavrek_js_sleep(-1);
        takeKeys();
        if (!keys_.empty()) return handOver();
      }
      return true;
    }
    draw(t);
    // Blinking wakes the page only while it is seen and may move.
    const bool still = kavrek_js_hidden() || kavrek_js_steady();
    const bool blinking = !still && canvas_.anyBlinking();
    const Nanos sinceStart = t - displayStart_;
    const Nanos blink = vga::nextPhaseChange(sinceStart, blinking, !still && shown_.cursorVisible);
    Nanos next = std::min(deadline, stepper_.nextStep());
    if (blink != kForever) next = std::min(next, displayStart_ + blink);
    // Whole milliseconds, rounded up: the page's timers count in them, and a
    // wake a fraction early would find nothing to do and sleep again.
    const double ms =
        next == kForever ? 1e12 : std::ceil(static_cast<double>(std::max<Nanos>(next - t, 0)) / 1e6);
    kavrek_js_sleep(ms);
    lastYield_ = now();
  }
}

void WebPlatform::takeKeys() {
  char key[64];
  char code[64];
  for (;;) {
    const int mods = kavrek_js_next_key(key, sizeof key, code, sizeof code);
    if (mods < 0) return;
    keys_.push_back(KeyEvent{webkeys::translate(key, code, mods)});
  }
}

void WebPlatform::tell(const Activity& activity) {
  if (toldAny_ && activity == told_) return;
  told_ = activity;
  toldAny_ = true;
  kavrek_js_tell(webactivity::toJson(activity).c_str());
  sent_ = true;
}

void WebPlatform::announce() {
  if (unsaid_.empty()) return;
  kavrek_js_announce(unsaid_.c_str());
  unsaid_.clear();
  sent_ = true;
}

void WebPlatform::notice(std::string_view text) {
  kavrek_js_notice(std::string(text).c_str());
}

void WebPlatform::close() {
  if (closed_) return;
  closed_ = true;
  stepper_.attach(nullptr);
  sendSound();
}

void WebPlatform::shutdown() {
  // Nothing blinks once the program has ended: the last screen stays with
  // its blinking text shown.
  draw(vga::Phases{true, true});
  announce();
  kavrek_js_shutdown();
}

std::unique_ptr<WebPlatform> openWebPage(std::string& error) {
  auto font = builtinVgaFont(error);
  if (!font) return nullptr;
  return std::make_unique<WebPlatform>(*font, kavrek_js_sample_rate());
}

}  // namespace kavrek
