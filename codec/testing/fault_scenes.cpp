#include "codec/testing/fault_scenes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <system_error>
#include <unistd.h>

namespace ramivex::testing {

namespace fs = std::filesystem;

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

bool LinkToFullDevice(const fs::path& link)
{
    std::error_code error;
    fs::create_symlink("/dev/full", link, error);
    return !error;
}

void MakeReadOnly(const fs::path& folder)
{
    std::error_code ignored;
    fs::permissions(folder,
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove, ignored);
}

void MakeWritable(const fs::path& folder)
{
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
}

SmallFileSystem::SmallFileSystem(const fs::path& folder, int kilobytes)
    : folder_(folder)
{
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        failure_ = std::strerror(errno);
}

SmallFileSystem::~SmallFileSystem()
{
    if (Mounted())
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallFileSystem::Fill() const
{
    if (!Mounted())
        return false;
    const fs::path filler = folder_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Whole blocks first, then the bytes left of the last one.
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) { }
    while (::write(fd, block.data(), 1) > 0) { }
    const bool full = ::write(fd, block.data(), 1) < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace ramivex::testing
