#include "Errors.h"

#include <cstring>

namespace bitloom {

namespace {
std::string ioMessage(int code, const std::string& path, const std::string& action) {
    std::string reason = code == 0 ? std::string("unknown error") : std::string(std::strerror(code));
    return "Cannot " + action + " \"" + path + "\": " + reason + " (I/O error " + std::to_string(code) + ")";
}
} // namespace

IoError::IoError(int code, const std::string& path, const std::string& action)
    : Error(ioMessage(code, path, action))
    , code_(code)
    , path_(path) {}

ListIndexError::ListIndexError(long long index)
    : Error("List index out of bounds (" + std::to_string(index) + ")") {}

} // namespace bitloom
