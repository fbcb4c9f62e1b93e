#ifndef KYRUT_MAPPED_LIBRARIES_H
#define KYRUT_MAPPED_LIBRARIES_H

#include <link.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

// The shared objects mapped into this process when the object was made, as
// the dynamic linker lists them, and those mapped since: after a dlopen,
// everything it brought in; after the dlclose that undoes it, nothing.
class KYRUtMappedLibraries {
public:
    using Names = std::set<std::string>;  // file names: "libQN7GROUP.so.1"

    KYRUtMappedLibraries() : mAtStart(Now()) {}

    // Mapped now and not at the start.
    Names Added() const {
        const Names now = Now();
        Names added;
        std::set_difference(now.begin(), now.end(), mAtStart.begin(), mAtStart.end(),
                            std::inserter(added, added.end()));
        return added;
    }

    // Whether `names` hold a version of `library` ("libQN7GROUP": libQN7GROUP.so.1).
    static bool Contains(const Names& names, const std::string& library) {
        return std::any_of(names.begin(), names.end(), [&library](const std::string& name) {
            return name.rfind(library + ".so.", 0) == 0;
        });
    }

    static Names Now() {
        Names names;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) {
                const std::string path = info->dlpi_name ? info->dlpi_name : "";
                if (!path.empty()) {
                    static_cast<Names*>(out)->insert(path.substr(path.rfind('/') + 1));
                }
                return 0;
            },
            &names);
        return names;
    }

private:
    Names mAtStart;
};

#endif
