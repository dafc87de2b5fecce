#pragma once

#include "engine/testing/testing_namespace.h"

#include <filesystem>
#include <string>

// Faults of the file system, provoked for real, for the tests of saving and rendering: a
// device that is always full, a folder that cannot be written, a file system that is full.
namespace ramivex::testing {

// True for root, who reads and writes any file: faults of permission cannot be made then.
bool RunsAsRoot();

// A symbolic link at `link` to /dev/full, which takes no byte; false when it cannot be made.
bool LinkToFullDevice(const std::filesystem::path& link);

// Takes the write permission from `folder`, for everyone; MakeWritable gives its owner read,
// write and search permission back.
void MakeReadOnly(const std::filesystem::path& folder);

void MakeWritable(const std::filesystem::path& folder);

// A tmpfs of `kilobytes` mounted at the existing folder `folder` while the object lives, and
// unmounted then even when files on it are still open. Where mounting is not allowed (a user
// that is not root, a container), Mounted() is false and Failure() says why.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& folder, int kilobytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return failure_.empty(); }

    const std::string& Failure() const { return failure_; }

    // Takes every free byte with the file "filler"; true when a further byte then finds no
    // space.
    bool Fill() const;

private:
    std::filesystem::path folder_;
    std::string failure_;
};

} // namespace ramivex::testing
