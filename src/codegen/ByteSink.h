#pragma once
// Where the generator's binary output goes. The window's sink is the code file in the work
// folder (CodeFile); bitloom-cli writes into a file beside its destination (FileSink) or
// straight into a stream (StreamSink); tests and the hex view can keep the bytes (ByteBuffer).

#include "base/PosixFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // StartFile calls it before the first byte of a run: the code file is created anew here.
    virtual void begin() {}
    virtual void write(const std::uint8_t* data, std::size_t n) = 0;
    // StopFile calls it after the last byte: what is buffered goes out.
    virtual void finish() {}
    // A run that ends without StopFile (an error, or the generator dropped part way): a sink
    // that made a file of its own removes it, so a half-written file is never taken for a result.
    virtual void abandon() noexcept {}

    void put(std::uint8_t byte) { write(&byte, 1); }
    // Two-byte values are written low byte first.
    void putWord(std::uint16_t value) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                       static_cast<std::uint8_t>(value >> 8)};
        write(bytes, 2);
    }
};

// The bytes kept in memory.
class ByteBuffer final : public ByteSink {
public:
    void begin() override { bytes_.clear(); }
    void write(const std::uint8_t* data, std::size_t n) override {
        bytes_.insert(bytes_.end(), data, data + n);
    }
    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// A stream that can't be replaced as a whole (standard output, a device, a FIFO): the bytes
// are written through as they come, in large pieces.
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(PosixFile stream);
    void write(const std::uint8_t* data, std::size_t n) override;
    void finish() override;
    // Writes what is buffered and closes the stream.
    void close();

private:
    PosixFile stream_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace bitloom
