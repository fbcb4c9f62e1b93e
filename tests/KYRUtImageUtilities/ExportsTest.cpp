/*
 * Runs nm on the built library and checks that its dynamic symbols are limited to one presence
 * function, the members of one class and a few names added by the toolchain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Every dynamic symbol that the library defines, as the linker sees it.
std::set<std::string> ExportedSymbols() {
    std::set<std::string> symbols;
    const std::string command =
        std::string("nm -D --defined-only --format=just-symbols '") + KYRUT_LIBRARY_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty set makes the test fail at its first assertion, so a command that could not run
    // never passes as a library without exports.
    if (!pipe) return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string symbol(line);
        while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == ' '))
            symbol.pop_back();
        symbols.insert(symbol);
    }
    pclose(pipe);
    return symbols;
}

TEST(Exports, OnlyTheClassAndThePresenceFunction) {
    const std::set<std::string> symbols = ExportedSymbols();
    ASSERT_FALSE(symbols.empty());
    const std::set<std::string> toolchain = {"_init", "_fini", "__bss_start", "_edata", "_end"};
    bool sawPresence = false, sawClass = false;
    // The prefix is the mangled form of a member of KYRUtImageUtils, with 15 as the length of that
    // name.
    for (const std::string& symbol : symbols) {
        if (symbol == "VORNAX_PLX2_INTERNAL_KYRUtImageUtilities") {
            sawPresence = true;
        } else if (symbol.rfind("_ZN15KYRUtImageUtils", 0) == 0) {
            sawClass = true;
        } else {
            EXPECT_TRUE(toolchain.count(symbol)) << "unexpected export: " << symbol;
        }
    }
    EXPECT_TRUE(sawPresence);
    EXPECT_TRUE(sawClass);
}

}  // namespace
