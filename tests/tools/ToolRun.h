#ifndef KYRUT_TOOL_RUN_H
#define KYRUT_TOOL_RUN_H

#include <optional>
#include <string>
#include <vector>

// What one run of kyrut-image gave.
struct ToolRun {
    int exitCode;  // -1 when the tool did not exit normally (a crash, a sanitizer abort)
    std::string out;
    std::string err;

    // `out` or `err` split into lines, without their newlines.
    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
};

// Runs the kyrut-image under test with `args` and waits for it. The tool
// inherits this process's environment, except that "XOBGraphicPath" is
// `graphicPath`, or unset when that is nullopt, and that `extraVariables`
// ("NAME=VALUE") are added. Its stdout goes to `stdoutPath` when given.
ToolRun RunTool(const std::vector<std::string>& args,
                const std::optional<std::string>& graphicPath = std::nullopt,
                const std::vector<std::string>& extraVariables = {},
                const std::optional<std::string>& stdoutPath = std::nullopt);

// The words of `line`, split at runs of spaces.
std::vector<std::string> Words(const std::string& line);

#endif
