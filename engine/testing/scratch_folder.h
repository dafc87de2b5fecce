#pragma once

#include "engine/testing/testing_namespace.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex::testing {

// A new, empty folder of its own for a test or a fuzzer, removed with everything below it
// when the object goes, folders that were made read-only included. Where the folder cannot be
// made, Made() is false and Path() is empty.
class ScratchFolder {
public:
    // A folder named "<prefix>-XXXXXX" in `parent`, the system's temporary folder by default.
    explicit ScratchFolder(std::string_view prefix = "ramivex",
        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // /dev/shm where it can be written, so that many small files cost no disk; else the
    // system's temporary folder.
    static std::filesystem::path InMemoryWherePossible();

    bool Made() const { return !path_.empty(); }

    const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `bytes` to the file `name` in the folder, replacing what it held.
    void Write(std::string_view name, std::string_view bytes) const;

    // The bytes of the file `name` in the folder; empty when it cannot be read.
    std::string Read(std::string_view name) const;

    // The names of the entries in the folder, sorted, so that a left-over file shows.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

} // namespace ramivex::testing
