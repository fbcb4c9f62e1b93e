#ifndef KYRUT_IMAGE_GRAPHIC_PATH_H
#define KYRUT_IMAGE_GRAPHIC_PATH_H

#include "CommandLine.h"

namespace kyrut_image {

// --graphic-path "A;B": the graphic search folders for this run.
inline constexpr OptionSpec kGraphicPathOption = Once("--graphic-path");

// Makes the folders of --graphic-path this run's "XOBGraphicPath". Without the
// option the environment's value stands; when it has none either and
// `required`, throws UsageError saying so.
void UseGraphicPath(const CommandLine& line, bool required = true);

}  // namespace kyrut_image

#endif
