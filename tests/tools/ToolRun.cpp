#include "ToolRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"

extern char** environ;

namespace {

constexpr const char* kVariable = "XOBGraphicPath";

std::vector<std::string> Environment(const std::optional<std::string>& graphicPath) {
    std::vector<std::string> variables;
    const std::size_t nameLength = std::strlen(kVariable);
    for (char** entry = environ; *entry; ++entry) {
        const bool ours =
            std::strncmp(*entry, kVariable, nameLength) == 0 && (*entry)[nameLength] == '=';
        if (!ours) variables.emplace_back(*entry);
    }
    if (graphicPath) variables.push_back(std::string(kVariable) + "=" + *graphicPath);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> ToolRun::OutLines() const { return Lines(out); }
std::vector<std::string> ToolRun::ErrLines() const { return Lines(err); }

ToolRun RunTool(const std::vector<std::string>& args, const std::optional<std::string>& graphicPath,
                const std::vector<std::string>& extraVariables,
                const std::optional<std::string>& stdoutPath) {
    // Output goes to files rather than pipes: nothing to poll, nothing to block on.
    const KYRUtTempTree outputs;
    const std::string outPath = stdoutPath.value_or(outputs.Path("out"));
    const std::string errPath = outputs.Path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    std::vector<std::string> argv{KYRUT_IMAGE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(graphicPath);
    envp.insert(envp.end(), extraVariables.begin(), extraVariables.end());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, KYRUT_IMAGE_TOOL, &actions, nullptr,
                                    Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(std::string("cannot run ") + KYRUT_IMAGE_TOOL);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            stdoutPath ? "" : kyrut_test::ReadFile<std::string>(outPath),
            kyrut_test::ReadFile<std::string>(errPath)};
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}
