/*
 * Lets python3 judge JSON, so that tests do not rely on the tool's own idea of the format. Both
 * public functions hand a short script to RunPython, which stores script and text in a temporary
 * tree, runs them through the shell and returns what was printed.
 */
#include "JsonCheck.h"

#include <cstdio>
#include <fstream>

#include "KYRUtTempTree.h"

namespace {

// What python3 running `program` on the file of `text` and on `argument`
// prints; nullopt when it cannot be run or fails.
std::optional<std::string> RunPython(const std::string& program, const std::string& text,
                                     const std::string& argument) {
    const KYRUtTempTree tree;
    const std::string input = tree.AddFile("in.json", text);
    const std::string script = tree.AddFile("check.py", program);
    // The single quotes keep the shell from splitting or expanding the arguments, so none of them
    // may contain a single quote.
    const std::string command =
        "python3 '" + script + "' '" + input + "' '" + argument + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string result;
    char buffer[4096];
    // Appends by count, so zero bytes in the output survive.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.append(buffer, got);
    }
    // An uncaught Python exception ends in a non-zero status and so in nullopt. CanonicalJson's
    // script catches ValueError and exits normally, which is why invalid JSON still gives a text.
    if (pclose(pipe) != 0) return std::nullopt;
    return result;
}

}  // namespace

std::optional<std::string> CanonicalJson(const std::string& text) {
    std::optional<std::string> result = RunPython(
        "import json, sys\n"
        "try:\n"
        "    print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), "
        "sort_keys=True))\n"
        "except ValueError as error:\n"
        "    print('invalid:', error)\n",
        text, "");
    // Takes off the newline that print adds.
    if (result && !result->empty() && result->back() == '\n') result->pop_back();
    return result;
}

std::optional<std::string> RecoveredBytes(const std::string& text, const std::string& member) {
    // For "probes.0.path" the steps are "probes" and "0", the latter turned into an array index,
    // and the key is "path". The bytes are written without a newline, so nothing needs trimming.
    return RunPython(
        "import json, sys\n"
        "value = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "*outer, key = sys.argv[2].split('.')\n"
        "for step in outer:\n"
        "    value = value[int(step)] if isinstance(value, list) else value[step]\n"
        "raw = value.get(key + '_hex')\n"
        "sys.stdout.buffer.write(bytes.fromhex(raw) if raw is not None\n"
        "                        else value[key].encode('utf-8'))\n",
        text, member);
}
