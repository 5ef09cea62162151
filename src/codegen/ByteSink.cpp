#include "ByteSink.h"

namespace bitloom {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;
}

StreamSink::StreamSink(PosixFile stream)
    : stream_(std::move(stream)) {
    buffer_.reserve(kBufferSize);
}

void StreamSink::write(const std::uint8_t* data, std::size_t n) {
    if (buffer_.size() + n > kBufferSize) {
        finish();
        if (n > kBufferSize) {
            stream_.write(data, n);
            return;
        }
    }
    buffer_.insert(buffer_.end(), data, data + n);
}

void StreamSink::finish() {
    if (buffer_.empty())
        return;
    stream_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void StreamSink::close() {
    finish();
    stream_.close();
}

} // namespace bitloom
