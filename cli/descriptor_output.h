#pragma once

#include <atomic>
#include <streambuf>
#include <vector>

namespace ramivex {

// A stream buffer that writes to a file descriptor (the renderer's standard output) and gives
// up as soon as `stop` is set: a write that a signal interrupts is then not retried, so a
// renderer blocked on a full pipe ends when it is asked to, and nothing buffered is written
// afterwards. Any failed write makes the stream bad and ends all writing. The destructor
// writes nothing: flush the stream first.
class DescriptorOutput final : public std::streambuf {
public:
    DescriptorOutput(int fd, const std::atomic<bool>* stop);

    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool Stopped() const;
    // Writes out what is buffered and then `size` bytes at `data`; false once anything failed.
    bool WriteOut(const char* data, std::size_t size);

    int fd_;
    const std::atomic<bool>* stop_;
    std::vector<char> storage_;
    bool failed_ = false;
};

} // namespace ramivex
