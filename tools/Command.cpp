#include "Command.h"

#include <iostream>

namespace kyrut_image {

void PrintError(const std::string& message) { std::cerr << "kyrut-image: " << message << '\n'; }

}  // namespace kyrut_image
