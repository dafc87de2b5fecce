/*
 * Gathers output in a 64 KiB buffer and hands it to a file descriptor with write(). The overflow,
 * xsputn and sync overrides all go through WriteOut, which sends the buffered bytes before the
 * caller's, so the order is kept. Once a write fails or a stop is seen, failed_ stays set and
 * later calls to WriteOut return false.
 */
#include "cli/descriptor_output.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace ramivex {

DescriptorOutput::DescriptorOutput(int fd, const std::atomic<bool>* stop)
    : fd_(fd)
    , stop_(stop)
    , storage_(1 << 16)
{
    setp(storage_.data(), storage_.data() + storage_.size());
}

bool DescriptorOutput::Stopped() const
{
    return stop_ != nullptr && stop_->load(std::memory_order_relaxed);
}

bool DescriptorOutput::WriteOut(const char* data, std::size_t size)
{
    const auto writeAll = [this](const char* from, std::size_t count) {
        while (count > 0 && !failed_) {
            // Checked before every call: a stop request that came while this process was not
            // inside write() must not leave it waiting in the next one.
            if (Stopped()) {
                failed_ = true;
                break;
            }
            const ssize_t written = ::write(fd_, from, count);
            if (written < 0) {
                // EINTR leaves failed_ false, so the loop returns to the stop check before it
                // tries the same bytes again.
                failed_ = errno != EINTR;
                continue;
            }
            from += written;
            count -= static_cast<std::size_t>(written);
        }
    };
    writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied after a failure too, so a later flush finds none of the dropped bytes.
    setp(storage_.data(), storage_.data() + storage_.size());
    writeAll(data, size);
    return !failed_;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c)
{
    if (!WriteOut(nullptr, 0))
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        // There is room for `c` because WriteOut has just emptied the buffer.
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size)
{
    const auto count = static_cast<std::size_t>(size);
    if (count <= static_cast<std::size_t>(epptr() - pptr())) {
        std::copy(data, data + count, pptr());
        // The cast fits: count is at most the buffer's 65536 bytes here.
        pbump(static_cast<int>(count));
        return size;
    }
    return WriteOut(data, count) ? size : 0;
}

int DescriptorOutput::sync()
{
    return WriteOut(nullptr, 0) ? 0 : -1;
}

} // namespace ramivex
