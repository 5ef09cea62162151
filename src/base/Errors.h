#pragma once
// The error types of Bitloom. Handlers never catch them: they travel to the application's
// notify(), which shows them in the error box, or to the command-line tool's main().

#include <stdexcept>
#include <string>

namespace bitloom {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation: carries the system's error number and names the file.
class IoError : public Error {
public:
    IoError(int code, const std::string& path, const std::string& action);
    // The same with a reason of our own in place of the system's text for the code.
    IoError(int code, const std::string& path, const std::string& action, const std::string& reason);
    int code() const noexcept { return code_; }
    // Why, as a sentence's part: the system's text for the code, or the reason given.
    const std::string& reason() const noexcept { return reason_; }
    const std::string& path() const noexcept { return path_; }

private:
    int code_;
    std::string path_;
    std::string reason_;
};

// A text that should be a decimal integer and is not.
class ConvertError : public Error {
public:
    using Error::Error;
};

// An index past the end of a list.
class ListIndexError : public Error {
public:
    explicit ListIndexError(long long index);
};

// A picture too large to allocate.
class OutOfMemoryError : public Error {
public:
    using Error::Error;
};

} // namespace bitloom
