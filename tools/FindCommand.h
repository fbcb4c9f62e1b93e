#ifndef KYRUT_IMAGE_FIND_COMMAND_H
#define KYRUT_IMAGE_FIND_COMMAND_H

#include "Command.h"

namespace kyrut_image {

// kyrut-image find: where an image file lies, relative to the graphic path.
const Command& FindCommand();

}  // namespace kyrut_image

#endif
