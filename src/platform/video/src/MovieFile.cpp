#include "video/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

namespace eng {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// process-wide: FFmpeg's log level belongs to the libraries, for the whole process; files are
// opened from the main thread and the player's worker, so it is set once.
std::once_flag g_quietOnce;

// Our own lines say what went wrong; the libraries' messages would only repeat it on stderr.
void QuietLibraries() {
  std::call_once(g_quietOnce, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Opens the container and picks its first video stream; -1 with the reason when it has none.
FormatPtr OpenContainer(const std::string& path, int& stream, std::string* error) {
  QuietLibraries();
  stream = -1;
  AVFormatContext* raw = nullptr;
  if (int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); r < 0) {
    Fail(error, "cannot open " + path + ": " + AvError(r));
    return nullptr;
  }
  FormatPtr fmt(raw);
  if (int r = avformat_find_stream_info(fmt.get(), nullptr); r < 0) {
    Fail(error, "cannot read the streams of " + path + ": " + AvError(r));
    return nullptr;
  }
  int s = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s < 0 || fmt->streams[s]->codecpar->width <= 0 || fmt->streams[s]->codecpar->height <= 0) {
    Fail(error, path + " holds no pictures");
    return nullptr;
  }
  stream = s;
  return fmt;
}

double Seconds(int64_t t, AVRational base) { return static_cast<double>(t) * av_q2d(base); }

int64_t StreamStart(const AVStream* st) { return st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time; }

// The container's view of one video stream.
MovieInfo Describe(const AVFormatContext* fmt, int stream) {
  const AVStream* st = fmt->streams[stream];
  const AVCodecParameters* par = st->codecpar;
  MovieInfo info;
  info.width = par->width;
  info.height = par->height;
  if (par->sample_aspect_ratio.num > 0 && par->sample_aspect_ratio.den > 0)
    info.pixelAspect = av_q2d(par->sample_aspect_ratio);
  if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) info.frameRate = av_q2d(st->avg_frame_rate);
  info.codec = avcodec_get_name(par->codec_id);
  if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
    info.declaredDuration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
  else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    info.declaredDuration = Seconds(st->duration, st->time_base);
  info.duration = info.declaredDuration;
  return info;
}

}  // namespace

bool ReadMovieInfo(const std::string& path, MovieInfo& info, std::string* error) {
  int stream = -1;
  FormatPtr fmt = OpenContainer(path, stream, error);
  if (!fmt) return false;
  MovieInfo found = Describe(fmt.get(), stream);
  const AVStream* st = fmt->streams[stream];
  const int64_t start = StreamStart(st);

  // Where the last whole picture ends. A read error, or a picture whose bytes run past the end of
  // the file, means the file was cut there.
  PacketPtr pkt(av_packet_alloc());
  double end = 0;
  int pictures = 0;
  bool cut = false;
  int r;
  while ((r = av_read_frame(fmt.get(), pkt.get())) >= 0) {
    if (pkt->stream_index == stream) {
      if (pkt->flags & AV_PKT_FLAG_CORRUPT) {
        cut = true;
        av_packet_unref(pkt.get());
        break;
      }
      const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      if (t != AV_NOPTS_VALUE) {
        double length = pkt->duration > 0 ? Seconds(pkt->duration, st->time_base)
                                          : (found.frameRate > 0 ? 1.0 / found.frameRate : 0.0);
        end = std::max(end, Seconds(t - start, st->time_base) + length);
      }
      ++pictures;
    }
    av_packet_unref(pkt.get());
  }
  if (r < 0 && r != AVERROR_EOF) cut = true;
  if (pictures == 0) return Fail(error, path + " holds no pictures");
  if (found.declaredDuration <= 0) found.declaredDuration = end;
  if (found.declaredDuration <= 0) return Fail(error, path + " does not tell its length");
  // Half a picture of slack: containers round their lengths.
  const double slack = found.frameRate > 0 ? 0.5 / found.frameRate : 0.02;
  found.cutShort = cut || end + slack < found.declaredDuration;
  found.duration = found.cutShort ? std::min(end, found.declaredDuration) : found.declaredDuration;
  if (found.duration <= 0) return Fail(error, path + " is cut short before its first picture");
  info = found;
  return true;
}

struct MovieDecoder::Impl {
  FormatPtr fmt;
  int stream = -1;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  PacketPtr packet;
  SwsContext* scaler = nullptr;
  MovieInfo info;
  std::string error;
  int decoded = 0;
  bool draining = false;  // no more packets: the codec gives what it still holds
  bool finished = false;
  std::string pending;  // why the packets ended early, told once the codec is drained

  ~Impl() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }

  bool Stop(std::string why) {
    finished = true;
    error = std::move(why);
    return false;
  }

  // The packets end (the file's end, or a packet that cannot be read): the codec still gives
  // out the pictures it holds, those before the break included.
  void Drain(std::string why) {
    draining = true;
    pending = std::move(why);
    avcodec_send_packet(codec, nullptr);
  }

  // Hands the codec the next packet of the stream, or the end. False when the codec refuses it.
  bool Feed() {
    for (;;) {
      int r = av_read_frame(fmt.get(), packet.get());
      if (r == AVERROR_EOF) {
        Drain({});
        return true;
      }
      if (r < 0) {
        Drain("cannot read a packet: " + AvError(r));
        return true;
      }
      if (packet->stream_index != stream) {
        av_packet_unref(packet.get());
        continue;
      }
      if (packet->flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(packet.get());
        Drain("the file is cut short");
        return true;
      }
      r = avcodec_send_packet(codec, packet.get());
      av_packet_unref(packet.get());
      if (r < 0 && r != AVERROR(EAGAIN)) return Stop("cannot decode a picture: " + AvError(r));
      return true;
    }
  }

  void Convert(MoviePicture& out) {
    const AVStream* st = fmt->streams[stream];
    int64_t t = frame->best_effort_timestamp;
    if (t == AV_NOPTS_VALUE) t = frame->pts;
    out.time = t == AV_NOPTS_VALUE ? (info.frameRate > 0 ? decoded / info.frameRate : 0.0)
                                   : std::max(0.0, Seconds(t - StreamStart(st), st->time_base));
    out.width = frame->width;
    out.height = frame->height;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {out.width * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    ++decoded;
  }
};

MovieDecoder::MovieDecoder() : impl_(std::make_unique<Impl>()) {}
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::Open(const std::string& path, std::string* error) {
  impl_ = std::make_unique<Impl>();
  Impl& I = *impl_;
  I.fmt = OpenContainer(path, I.stream, error);
  if (!I.fmt) return false;
  const AVCodecParameters* par = I.fmt->streams[I.stream]->codecpar;
  const AVCodec* dec = avcodec_find_decoder(par->codec_id);
  if (!dec) return Fail(error, path + ": no decoder for " + avcodec_get_name(par->codec_id));
  I.codec = avcodec_alloc_context3(dec);
  if (!I.codec || avcodec_parameters_to_context(I.codec, par) < 0)
    return Fail(error, path + ": cannot set up the decoder");
  // One thread: the player runs the decoder on a thread of its own already.
  I.codec->thread_count = 1;
  if (int r = avcodec_open2(I.codec, dec, nullptr); r < 0)
    return Fail(error, path + ": cannot open the decoder: " + AvError(r));
  I.frame = av_frame_alloc();
  I.packet.reset(av_packet_alloc());
  I.info = Describe(I.fmt.get(), I.stream);
  return true;
}

const MovieInfo& MovieDecoder::info() const { return impl_->info; }
const std::string& MovieDecoder::error() const { return impl_->error; }
int MovieDecoder::picturesDecoded() const { return impl_->decoded; }

bool MovieDecoder::Next(MoviePicture& out) {
  Impl& I = *impl_;
  if (!I.codec || I.finished) return false;
  for (;;) {
    int r = avcodec_receive_frame(I.codec, I.frame);
    if (r == 0) {
      I.Convert(out);
      av_frame_unref(I.frame);
      return true;
    }
    if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && I.draining)) return I.Stop(std::move(I.pending));
    if (r != AVERROR(EAGAIN)) return I.Stop("cannot decode a picture: " + AvError(r));
    if (!I.Feed()) return false;
  }
}

}  // namespace eng
