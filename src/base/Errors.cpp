#include "Errors.h"

#include <cstring>

namespace bitloom {

namespace {
std::string systemReason(int code) {
    return code == 0 ? std::string("unknown error") : std::string(std::strerror(code));
}
std::string ioMessage(int code, const std::string& path, const std::string& action,
                      const std::string& reason) {
    return "Cannot " + action + " \"" + path + "\": " + reason + " (I/O error " + std::to_string(code) + ")";
}
} // namespace

IoError::IoError(int code, const std::string& path, const std::string& action)
    : IoError(code, path, action, systemReason(code)) {}

IoError::IoError(int code, const std::string& path, const std::string& action, const std::string& reason)
    : Error(ioMessage(code, path, action, reason))
    , code_(code)
    , path_(path)
    , reason_(reason) {}

ListIndexError::ListIndexError(long long index)
    : Error("List index out of bounds (" + std::to_string(index) + ")") {}

} // namespace bitloom
