#include "platform/sdl/SoundOutputs.h"

namespace kavrek {
namespace {

// Placeholder until the audio output lands: nothing is stepped.
class NoSound : public SoundOutput {
 public:
  void attach(SoundSource*) override {}
  void started() override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(const SoundOptions&, std::string& notice, std::string&) {
  notice = "sound is off (not built yet)";
  return std::make_unique<NoSound>();
}

}  // namespace kavrek
