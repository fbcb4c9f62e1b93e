#include "JsonCheck.h"

#include <cstdio>
#include <fstream>

#include "KYRUtTempTree.h"

std::optional<std::string> CanonicalJson(const std::string& text) {
    const KYRUtTempTree tree;
    const std::string input = tree.AddFile("in.json", text);
    const std::string command =
        "python3 -c 'import json, sys\n"
        "try:\n"
        "    print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\")), sort_keys=True))\n"
        "except ValueError as error:\n"
        "    print(\"invalid:\", error)\n' '" +
        input + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.append(buffer, got);
    }
    if (pclose(pipe) != 0) return std::nullopt;
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}
