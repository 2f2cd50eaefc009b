#pragma once
// Movie files through FFmpeg's libraries: what a file holds (its length and picture size, read from
// the container without decoding a picture), and a decoder that turns its pictures into RGBA one
// after the other, each with the time it is due. Every container and codec the libraries know can
// be read; the game ships H.264 in MP4. Neither touches the engine, so both may run on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct MovieInfo {
  // Seconds that can be played: the container's length, or less when the file is cut short (the
  // end of its last whole picture).
  double duration = 0;
  double declaredDuration = 0;  // what the container says
  bool cutShort = false;
  int width = 0, height = 0;  // of a picture, in pixels
  double pixelAspect = 1;     // a pixel's width over its height
  double frameRate = 0;       // pictures a second; 0 when the file does not tell
  std::string codec;          // "h264", ...
  // The shape the movie is shown in: width over height, pixel aspect included.
  double displayAspect() const { return height > 0 ? width * pixelAspect / height : 0; }
};

// Opens `path`, takes its first video stream and reads the header of every packet (not the
// pictures), so that a file cut short is told from a whole one. False with the reason for a
// missing, unreadable or non-movie file, one without pictures or without a length.
bool ReadMovieInfo(const std::string& path, MovieInfo& info, std::string* error = nullptr);

struct MoviePicture {
  double time = 0;  // seconds from the start of the movie at which it is shown
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

// Decodes one movie's pictures in showing order. One thread at a time.
class MovieDecoder {
 public:
  MovieDecoder();
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // False with the reason when the file cannot be read or its codec is unknown.
  bool Open(const std::string& path, std::string* error = nullptr);
  // The container's view (no packets are scanned: `duration` is the declared one).
  const MovieInfo& info() const;
  // The next picture into `out`, reusing its buffer. False at the end of the movie, or when a
  // packet cannot be read or decoded (then error() tells why; the pictures before it stand).
  bool Next(MoviePicture& out);
  const std::string& error() const;
  int picturesDecoded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
