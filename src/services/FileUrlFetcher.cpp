/*
 * Serves file URLs from the local disk, finishing or failing each fetch before it is returned.
 * Both fetch methods use ReadFile, which gets a path from PathOf, checks the file's kind and size,
 * and reads it whole. A failure at any step travels back as text and ends in Fail.
 */
#include "services/FileUrlFetcher.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/FileUrl.h"
#include "ui/Texture.h"

namespace {

// Gives 0 to 15, or -1 for any other character, which PathOf takes as a broken escape. For 'b' the
// result is 1 + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file's bytes, or a reason in `error`.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& url, size_t maxBytes, std::string& error) {
  auto path = FileUrlFetcher::PathOf(url);
  if (!path) {
    error = url + ": not a file URL";
    return std::nullopt;
  }
  std::error_code ec;
  // The error_code overload does not throw; a failed query returns false and is reported as a
  // missing file.
  if (!std::filesystem::is_regular_file(*path, ec)) {
    error = url + ": no such file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(*path, ec);
  if (ec) {
    error = url + ": " + ec.message();
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
  // exactly maxBytes still passes.
  if (size > maxBytes) {
    error = url + ": " + std::to_string(size) + " bytes is over the limit of " + std::to_string(maxBytes);
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The read also fails if the file has shrunk since its size was taken, so a partly filled buffer
  // is never returned.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = url + ": cannot be read";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> FileUrlFetcher::PathOf(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size()) return std::nullopt;
  // The scheme matches in any letter case. The cast matters because tolower is undefined for
  // negative char values.
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  // "localhost/" has ten characters; removing nine keeps the slash that starts the path.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;  // another host, or no path
  // Cut before decoding, so an escaped "%3F" survives as a question mark in the file name.
  const size_t end = rest.find_first_of("?#");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      // Both digits must exist: in "/a%4" the sign is at index 2, and 2 + 2 reaches the size of 4,
      // so the URL is refused.
      if (i + 2 >= rest.size()) return std::nullopt;
      const int hi = HexDigit(rest[i + 1]);
      const int lo = HexDigit(rest[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      const char c = static_cast<char>(hi * 16 + lo);
      // A zero byte would end the path early once it is used as a C string.
      if (c == '\0') return std::nullopt;
      path += c;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

std::string FileUrlFetcher::UrlOf(std::string_view absolutePath) { return eng::FileUrlOf(absolutePath); }

std::shared_ptr<RemoteFetch> FileUrlFetcher::FetchText(const std::string& url) {
  auto fetch = std::make_shared<RemoteFetch>();
  std::string error;
  if (auto bytes = ReadFile(url, maxTextBytes, error))
    fetch->Finish(std::string(bytes->begin(), bytes->end()));
  else
    fetch->Fail(error);
  return fetch;
}

std::shared_ptr<RemoteFetch> FileUrlFetcher::FetchPicture(const std::string& url) {
  auto fetch = std::make_shared<RemoteFetch>();
  std::string error;
  auto bytes = ReadFile(url, eng::ui::Texture2D::kMaxEncodedBytes, error);
  if (!bytes) {
    fetch->Fail(error);
    return fetch;
  }
  std::string reason;
  // A bad header yields a specific reason, while a failed decode below can only say "corrupt
  // picture".
  if (!eng::ui::Texture2D::CheckHeader(*bytes, nullptr, nullptr, &reason)) {
    fetch->Fail(url + ": " + reason);
    return fetch;
  }
  if (auto picture = eng::ui::Texture2D::LoadImage(*bytes, url))
    fetch->Finish(std::move(picture));
  else
    fetch->Fail(url + ": corrupt picture");
  return fetch;
}
