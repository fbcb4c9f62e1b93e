#ifndef KYRUT_TEMP_TREE_H
#define KYRUT_TEMP_TREE_H

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A folder tree in a fresh temporary directory, removed with everything in it
// when the object goes.
class KYRUtTempTree {
public:
    KYRUtTempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kyrut-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        mRoot = pattern;
    }
    ~KYRUtTempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    KYRUtTempTree(const KYRUtTempTree&) = delete;
    KYRUtTempTree& operator=(const KYRUtTempTree&) = delete;

    const std::string& Root() const { return mRoot; }
    std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }

    // Writes `bytes` to the file at `relative`, making its folders.
    std::string AddFile(const std::string& relative, const std::string& bytes = "x") const {
        const std::filesystem::path path = Path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string AddFile(const std::string& relative,
                        const std::vector<unsigned char>& bytes) const {
        return AddFile(relative, std::string(bytes.begin(), bytes.end()));
    }
    std::string AddFolder(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
        return Path(relative);
    }
    // A FIFO at `relative`, making its folders: opening it to read blocks
    // until a writer comes.
    std::string AddFifo(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        if (mkfifo(Path(relative).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        return Path(relative);
    }
    // A symbolic link at `relative` to `target` (which need not exist), making
    // its folders.
    std::string AddLink(const std::string& relative, const std::string& target) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::filesystem::create_symlink(target, Path(relative));
        return Path(relative);
    }

private:
    std::string mRoot;
};

// Sets (or, with nullopt, unsets) an environment variable for the life of the
// object, then restores what was there.
class KYRUtScopedVariable {
public:
    KYRUtScopedVariable(const char* name, std::optional<std::string> value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        Set(value);
    }
    ~KYRUtScopedVariable() { Set(mOld); }
    KYRUtScopedVariable(const KYRUtScopedVariable&) = delete;
    KYRUtScopedVariable& operator=(const KYRUtScopedVariable&) = delete;

    void Set(const std::optional<std::string>& value) const {
        if (value) {
            setenv(mName.c_str(), value->c_str(), 1);
        } else {
            unsetenv(mName.c_str());
        }
    }

private:
    std::string mName;
    std::optional<std::string> mOld;
};

#endif
