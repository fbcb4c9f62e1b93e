/*
 * Starts kyrut-image as a child process and collects its exit status and output. The StartedTool
 * constructor redirects the child's stdout and stderr, builds its environment and spawns it; Wait
 * reaps it and reads the output files back. The destructor kills a child that was never waited
 * for. RunTool does start and wait in one call.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "KYRUtReadFile.h"
#include "KYRUtTempTree.h"

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace {

constexpr const char* kVariable = "XOBGraphicPath";

std::vector<std::string> Environment(const std::optional<std::string>& graphicPath) {
    std::vector<std::string> variables;
    const std::size_t nameLength = std::strlen(kVariable);
    for (char** entry = environ; *entry; ++entry) {
        // The "=" check keeps variables whose names merely begin the same way. It is reached only
        // after the whole name has matched, so it cannot read past a shorter entry.
        const bool ours =
            std::strncmp(*entry, kVariable, nameLength) == 0 && (*entry)[nameLength] == '=';
        if (!ours) variables.emplace_back(*entry);
    }
    if (graphicPath) variables.push_back(std::string(kVariable) + "=" + *graphicPath);
    return variables;
}

// The pointers lead into `strings`, which must outlive them unchanged; the closing null marks the
// end of the list for posix_spawn.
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

StartedTool::StartedTool(const std::vector<std::string>& args,
                         const std::optional<std::string>& graphicPath,
                         const std::vector<std::string>& extraVariables, const ToolStdout& output)
    : mOwnStdout(!output.path && output.descriptor < 0) {
    const std::string outPath = output.path.value_or(mOutputs.Path("out"));
    const std::string errPath = mOutputs.Path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor takes precedence over a path when both are given.
    if (output.descriptor >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output.descriptor, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Whatever of these this process ignores (as nohup or some runners leave
    // it), the tool starts with their default actions, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the signal set above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{KYRUT_IMAGE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(graphicPath);
    envp.insert(envp.end(), extraVariables.begin(), extraVariables.end());
    // Both temporary pointer lists live until the call returns. Failure comes back as the return
    // value, not through errno.
    const int spawned = posix_spawn(&mPid, KYRUT_IMAGE_TOOL, &actions, &attributes,
                                    Pointers(argv).data(), Pointers(envp).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(std::string("cannot run ") + KYRUT_IMAGE_TOOL);
}

StartedTool::~StartedTool() {
    // Wait sets mPid to -1, and kill with -1 would signal every process it may reach.
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    // Reaps the child, so that no zombie remains.
    waitpid(mPid, nullptr, 0);
}

ToolRun StartedTool::Wait() {
    int status = 0;
    // A signal caught by this process can interrupt the wait while the tool still runs, so that
    // case tries again.
    while (waitpid(mPid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // Once reaped, the number may be given to another process; the destructor must no longer use
    // it.
    mPid = -1;
    // A tool ended by SIGABRT gives exitCode -1 and signal SIGABRT; a normal exit gives its status
    // and signal 0.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            mOwnStdout ? kyrut_test::ReadFile<std::string>(mOutputs.Path("out")) : "",
            kyrut_test::ReadFile<std::string>(mOutputs.Path("err")),
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

ToolRun RunTool(const std::vector<std::string>& args, const std::optional<std::string>& graphicPath,
                const std::vector<std::string>& extraVariables,
                const std::optional<std::string>& stdoutPath) {
    // The temporary lives until Wait has returned, so its output folder still exists while the
    // files are read.
    return StartedTool(args, graphicPath, extraVariables, ToolStdout{stdoutPath}).Wait();
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}
