#ifndef KYRUT_IMAGE_SHEET_COMMAND_H
#define KYRUT_IMAGE_SHEET_COMMAND_H

#include "Command.h"

namespace kyrut_image {

// kyrut-image sheet: one PNG showing what the graphic path gives for each name.
const Command& SheetCommand();

}  // namespace kyrut_image

#endif
