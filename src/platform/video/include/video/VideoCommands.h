#pragma once
// The video module's script command and dump section:
//   movie PATH   starts a movie (relative: in the data folder) and goes on at once; the script
//                waits with `wait` and reads `movie.playing`
//   dump section `movie`: playing, path, position, length, mode, and with pictures the time of
//   the picture shown and the number shown
namespace eng {

void RegisterVideoCommands();

}  // namespace eng
