#include "console/Speaker.h"

namespace kavrek {

// Placeholder until the player lands: silent.
Speaker::Speaker(Console&, SoundOutput& output) { output.attach(this); }
Speaker::~Speaker() = default;
void Speaker::tone(int, float) {}
void Speaker::playMusic(std::string_view) {}
void Speaker::stopSound() {}
void Speaker::beep() {}
void Speaker::stepUnit() {}
int Speaker::frequency() const { return 0; }
bool Speaker::busy() const { return false; }

}  // namespace kavrek
