/*
 * Joins path and cause into the message, keeping the path separately.
 */
#include "platform/file_error.h"

FileError::FileError(const std::string& path, const std::string& cause)
    : std::runtime_error(path + ": " + cause), path_(path) {}
