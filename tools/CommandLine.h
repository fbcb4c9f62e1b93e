#ifndef KYRUT_IMAGE_COMMAND_LINE_H
#define KYRUT_IMAGE_COMMAND_LINE_H

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kyrut_image {

// One option that a command accepts. A value comes as the next argument, or
// after "=" in the long form ("--folder=icons"); each occurrence takes one value.
struct OptionSpec {
    std::string_view name;       // the long form, "--folder"
    std::string_view shortName;  // "-o", or empty
    bool takesValue;
    bool repeatable;  // a value option may otherwise be given once
};

// A flag: given or not.
constexpr OptionSpec Flag(std::string_view name) { return {name, {}, false, false}; }
// An option with a value, given at most once.
constexpr OptionSpec Once(std::string_view name, std::string_view shortName = {}) {
    return {name, shortName, true, false};
}
// An option with a value, given once for each value.
constexpr OptionSpec Repeated(std::string_view name) { return {name, {}, true, true}; }

// The arguments of one command: its options by long name, and the other
// arguments in order. Options and arguments may be mixed; everything after
// "--" is an argument.
class CommandLine {
public:
    // Throws UsageError for an unknown option, a value option without its
    // value, a flag given a value, or a second value where one is allowed.
    CommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& options);

    bool Has(std::string_view option) const;
    // Every value of `option`, in the order given; empty when absent.
    const std::vector<std::string>& Values(std::string_view option) const;
    // The value of an option given at most once, or null.
    const std::string* Value(std::string_view option) const;
    const std::vector<std::string>& Arguments() const { return mArguments; }
    // The one argument the command takes, named `what` in messages; throws
    // UsageError when it is missing, empty, or not alone.
    const std::string& OnlyArgument(std::string_view what) const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> mOptions;
    std::vector<std::string> mArguments;
};

// True when -h or --help comes before any "--", other than as the value of
// one of `options` (as CommandLine takes values).
bool WantsHelp(const std::vector<std::string>& args, const std::vector<OptionSpec>& options);

}  // namespace kyrut_image

#endif
