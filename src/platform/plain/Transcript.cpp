// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/Transcript.h"

namespace kavrek::plain {
// Copies a game to a text file while another front end shows it. Calls go to the inner front end,
// and PlainWriter turns the same screens and activity into text that file_ takes. The writer holds
// text back, so wait() and dueAt() tick it with the current time, and finish() brings out the rest
// once, guarded by finished_. Notices from other threads wait in notices_ until the game's thread
// calls writeNotices(). shutdown() must run before destruction for the held-back text to be
// written, since the destructor only closes the file.
TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, int fd, WriterOptions options,
                                       outlet::Waiting waiting)
    : Forwarding(std::move(inner)), file_(fd, std::move(waiting)), writer_(options) {}

TranscriptPlatform::TranscriptPlatform(std::unique_ptr<Platform> inner, Sink sink, WriterOptions options)
    : Forwarding(std::move(inner)), file_(std::move(sink)), writer_(options) {}

TranscriptPlatform::~TranscriptPlatform() {
  close();
}

void TranscriptPlatform::write(const std::string& text) {
  file_.write(text);
}

void TranscriptPlatform::close() {
  file_.close();
}

void TranscriptPlatform::writeNotice(std::string_view text) {
  std::string line;
  writer_.notice(text, line);
  write(line);
}

void TranscriptPlatform::writeNotices() {
  std::vector<std::string> given;
  {
    std::lock_guard lock(noticesMutex_);
    // Swapped out so that the lock is released before the writing starts.
    given.swap(notices_);
  }
  for (const std::string& text : given) writeNotice(text);
}

void TranscriptPlatform::present(const Screen& screen) {
  inner().present(screen);
  // Waiting notices go ahead of the frame, since they were given before it.
  writeNotices();
  std::string text;
  writer_.frame(screen, activity_, textTime(inner().now()), text);
  write(text);
}

void TranscriptPlatform::tell(const Activity& activity) {
  inner().tell(activity);
  activity_ = activity;
}

void TranscriptPlatform::happened(Event event) {
  inner().happened(event);
  if (event == Event::kKeyTaken) writer_.keyTaken();
}

bool TranscriptPlatform::wait(Nanos deadline, std::vector<KeyEvent>& out) {
  writeNotices();
  std::string text;
  writer_.tick(textTime(inner().now()), text);
  write(text);
  if (inner().wait(deadline, out)) return true;
  // The display went away: what was held back is written now, at the wait
  // it went away in, as plain text's own front end does.
  if (!finished_) {
    finished_ = true;
    // `text` still holds what the tick gave, which is already written.
    text.clear();
    writer_.finish(text);
    write(text);
  }
  return false;
}

void TranscriptPlatform::shutdown() {
  writeNotices();
  // A wait() that returned false may have finished the writer already; doing it here again would
  // end the transcript twice.
  if (!finished_) {
    finished_ = true;
    std::string text;
    writer_.finish(text);
    write(text);
  }
  close();
  inner().shutdown();
}

Nanos TranscriptPlatform::due() const {
  return textDue(writer_.due());
}

void TranscriptPlatform::dueAt(Nanos now) {
  writeNotices();
  std::string text;
  writer_.tick(textTime(now), text);
  write(text);
}

void TranscriptPlatform::notice(std::string_view text) {
  inner().notice(text);
  if (std::this_thread::get_id() != game_) {
    std::lock_guard lock(noticesMutex_);
    notices_.emplace_back(text);
    return;
  }
  // Notices kept from other threads are older than this one, so they go first.
  writeNotices();
  writeNotice(text);
}

std::string TranscriptPlatform::error() const {
  return file_.error();
}

}  // namespace kavrek::plain
