#ifndef KYRUT_IMAGE_INFO_COMMAND_H
#define KYRUT_IMAGE_INFO_COMMAND_H

#include "Command.h"

namespace kyrut_image {

// kyrut-image info: loads one image and prints where it came from and its size.
const Command& InfoCommand();

}  // namespace kyrut_image

#endif
