/*
 * Turns an absolute path into a file URL: letters, digits, "-._~" and slashes stay, and other
 * bytes become percent escapes, a space giving %20.
 */
#include "core/FileUrl.h"

#include <cctype>

namespace eng {

std::string FileUrlOf(std::string_view absolutePath) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolutePath) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

}  // namespace eng
