#ifndef KYRUT_TOOL_RUN_H
#define KYRUT_TOOL_RUN_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "KYRUtTempTree.h"

// What one run of kyrut-image gave.
struct ToolRun {
    int exitCode;  // -1 when the tool did not exit normally (a crash, a sanitizer abort)
    std::string out;
    std::string err;
    int signal = 0;  // the signal that ended it, or 0 when it exited

    // `out` or `err` split into lines, without their newlines.
    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
};

// Where a started tool's stdout goes: a file of the run's own (read into
// ToolRun::out), the file at `path`, or the descriptor `descriptor` (such as
// the end of a pipe).
struct ToolStdout {
    std::optional<std::string> path;
    int descriptor = -1;
};

// A kyrut-image started with `args` and running until Wait. The tool inherits
// this process's environment, except that "XOBGraphicPath" is `graphicPath`,
// or unset when that is nullopt, and that `extraVariables` ("NAME=VALUE") are
// added; SIGPIPE, SIGINT, SIGTERM, SIGQUIT and SIGHUP start at their default
// actions, other signals as this process has them.
class StartedTool {
public:
    StartedTool(const std::vector<std::string>& args, const std::optional<std::string>& graphicPath,
                const std::vector<std::string>& extraVariables = {}, const ToolStdout& output = {});
    ~StartedTool();
    StartedTool(const StartedTool&) = delete;
    StartedTool& operator=(const StartedTool&) = delete;

    pid_t Pid() const { return mPid; }
    // Waits for it to end; once only.
    ToolRun Wait();

private:
    const KYRUtTempTree mOutputs;  // files rather than pipes: nothing to poll or block on
    bool mOwnStdout;
    pid_t mPid = -1;
};

// Runs the kyrut-image under test with `args` and waits for it, as
// StartedTool does. Its stdout goes to `stdoutPath` when given.
ToolRun RunTool(const std::vector<std::string>& args,
                const std::optional<std::string>& graphicPath = std::nullopt,
                const std::vector<std::string>& extraVariables = {},
                const std::optional<std::string>& stdoutPath = std::nullopt);

// The words of `line`, split at runs of spaces.
std::vector<std::string> Words(const std::string& line);

#endif
