// SPDX-License-Identifier: GPL-2.0-or-later
// What must hold for any text read as a recording, however broken: it is
// refused with a reason, or what was read writes back as a text that reads
// as the same recording. Shared by the random test and the libFuzzer target.
#pragma once

#include <string>
#include <string_view>

#include "platform/record/RecordingFile.h"

namespace kavrek::record {

// Empty when all holds; else what did not.
inline std::string checkRecordingText(std::string_view text) {
  Recording rec;
  std::string error;
  if (!parseRecording(text, rec, error)) return error.empty() ? "refused without a reason" : std::string{};
  if (!error.empty()) return "read, but with a reason to refuse: " + error;
  Recording again;
  const std::string written = recordingText(rec);
  if (!parseRecording(written, again, error)) return "what was read does not read back: " + error;
  if (!(again == rec)) return "what was read reads back differently";
  if (recordingText(again) != written) return "written twice, the text differs";
  return {};
}

}  // namespace kavrek::record
