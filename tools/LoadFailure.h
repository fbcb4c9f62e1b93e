#ifndef KYRUT_IMAGE_LOAD_FAILURE_H
#define KYRUT_IMAGE_LOAD_FAILURE_H

#include <optional>
#include <string>
#include <vector>

#include "ProbeRecorder.h"

namespace kyrut_image {

// Why GetImage gave no image, for the user and the exit status. Every message
// of the tool about an image that did not load comes from here.
struct LoadFailure {
    std::string reason;   // "not found", or why the file could not be read
    std::string message;  // the file and the reason
    int exitCode;         // kExitNotFound or kExitFailure
};

// `located` is the file that GetImage handed to the image library, nullopt
// when it found none to hand over: the library's last error then belongs to
// some earlier load. `fileName` in `folder` is what was looked for, and
// `probes` what the lookup tried.
LoadFailure DescribeLoadFailure(const std::optional<std::string>& located,
                                const std::string& fileName, const std::string& folder,
                                const std::vector<Probe>& probes);

}  // namespace kyrut_image

#endif
