// SPDX-License-Identifier: GPL-2.0-or-later
// The recording reader under libFuzzer (scripts/fuzz builds and runs it):
// any input is read or refused with a reason, never a crash or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../RecordingCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failed =
      kavrek::record::checkRecordingText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failed.empty()) {
    std::fprintf(stderr, "%s\n", failed.c_str());
    std::abort();
  }
  return 0;
}
