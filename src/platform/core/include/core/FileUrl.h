#pragma once
// A file URL for a local path: "file://" and the path with every byte outside [A-Za-z0-9-._~/]
// written as %XX, so spaces and other bytes survive a URL parser.
#include <string>
#include <string_view>

namespace eng {

std::string FileUrlOf(std::string_view absolutePath);

}  // namespace eng
