/*
 * Turns a command's raw arguments into option values keyed by long name plus a list of plain
 * arguments, checking each option against the specs the command accepts. The constructor does all
 * the parsing in one pass and throws on the first error, so the query methods read finished,
 * consistent state. WantsHelp walks the raw arguments separately, and shares FindOption with the
 * parser so that both take the same words as option values.
 */
#include "CommandLine.h"

#include <algorithm>

#include "UsageError.h"

namespace kyrut_image {

namespace {

const OptionSpec* FindOption(const std::vector<OptionSpec>& options, std::string_view name) {
    const auto match = std::find_if(options.begin(), options.end(), [name](const OptionSpec& o) {
        return o.name == name || (!o.shortName.empty() && o.shortName == name);
    });
    return match == options.end() ? nullptr : &*match;
}

}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& args,
                         const std::vector<OptionSpec>& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            mArguments.insert(mArguments.end(), args.begin() + static_cast<long>(i) + 1,
                              args.end());
            break;
        }
        // A lone "-" and an empty string are too short to be options, so they count as arguments.
        if (arg.size() < 2 || arg[0] != '-') {
            mArguments.push_back(arg);
            continue;
        }
        // Only the long form splits at "=", and at the first one: "--folder=a=b" gives the value
        // "a=b". With npos, substr keeps the whole word, so "-o=x" is looked up as it stands.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string_view given = std::string_view(arg).substr(0, equals);
        const OptionSpec* known = FindOption(options, given);
        if (!known) throw UsageError("unknown option " + std::string(given));
        const std::string name(known->name);

        if (!known->takesValue) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
            // Creates an empty value list: Has finds the flag, Values stays empty, and a repeated
            // flag changes nothing.
            mOptions[name];
            continue;
        }
        if (!known->repeatable && mOptions.count(name)) {
            throw UsageError(name + " may be given only once");
        }
        if (equals != std::string::npos) {
            mOptions[name].push_back(arg.substr(equals + 1));
            continue;
        }
        // "--folder --trace" is a forgotten value rather than a folder named
        // "--trace"; such a folder can still be given as "--folder=--trace".
        if (i + 1 == args.size() || FindOption(options, args[i + 1])) {
            throw UsageError(std::string(given) + " needs a value");
        }
        mOptions[name].push_back(args[++i]);
    }
}

bool CommandLine::Has(std::string_view option) const {
    return mOptions.find(option) != mOptions.end();
}

const std::vector<std::string>& CommandLine::Values(std::string_view option) const {
    // Static, so that the reference returned for an absent option outlives the call.
    static const std::vector<std::string> kNone;
    const auto found = mOptions.find(option);
    return found == mOptions.end() ? kNone : found->second;
}

const std::string* CommandLine::Value(std::string_view option) const {
    const std::vector<std::string>& values = Values(option);
    return values.empty() ? nullptr : &values.back();
}

const std::string& CommandLine::OnlyArgument(std::string_view what) const {
    if (mArguments.empty()) throw UsageError("missing " + std::string(what));
    if (mArguments.size() > 1) throw UsageError("unexpected argument " + mArguments[1]);
    if (mArguments[0].empty()) throw UsageError(std::string(what) + " must not be empty");
    return mArguments[0];
}

bool WantsHelp(const std::vector<std::string>& args, const std::vector<OptionSpec>& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return false;
        if (arg == "-h" || arg == "--help") return true;
        // A value is skipped as the parser takes it: "--folder -h" names a
        // folder "-h", while "--folder --trace" lacks its value.
        const OptionSpec* option = FindOption(options, arg);
        // "--folder=x" matches no spec as a whole word, so the argument after it is not skipped.
        if (option && option->takesValue && i + 1 < args.size() &&
            !FindOption(options, args[i + 1])) {
            ++i;
        }
    }
    return false;
}

}  // namespace kyrut_image
