#include <cstdlib>

void leave() { std::exit(0); }
