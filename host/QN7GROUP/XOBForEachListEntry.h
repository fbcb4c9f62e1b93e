#ifndef XOB_FOR_EACH_LIST_ENTRY_H
#define XOB_FOR_EACH_LIST_ENTRY_H

#include <cstddef>
#include <string_view>

// Calls `visit(entry)` for each non-empty entry of the ";"-separated `list`,
// in order, until it returns true; gives whether one did. Every search list
// of folders (an environment variable's value, a list of search folders) is
// read this way, so they all skip empty entries alike.
template <typename Visit>
bool XOBForEachListEntry(std::string_view list, Visit&& visit) {
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty() && visit(entry)) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

#endif
