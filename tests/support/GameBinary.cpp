#include "GameBinary.h"

namespace kavrek::testing {

std::string gameBinary() {
  return KAVREK_BINARY;
}

}  // namespace kavrek::testing
