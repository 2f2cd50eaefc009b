#pragma once
// Every static field of the game that outlives a scene object: the shared in-memory values and the
// static instance fields by which components find each other. ResetStatics() puts each back to its
// value at process start; test fixtures call it so no test leaks state into the next.
//
// Adding a static field anywhere in the game means adding it to ResetStatics() in GameStatics.cpp.
void ResetStatics();
