// SDL_mixer and its codecs, opened when the game first opens the sound device.
#include "host/core/lazy_library.h"

// Every function of the library the game, its tools and tests call.
#define INKWAY_SDL2_MIXER_FUNCTIONS(X) \
  X(sdl2_mixer, Mix_AllocateChannels) \
  X(sdl2_mixer, Mix_CloseAudio) \
  X(sdl2_mixer, Mix_FreeChunk) \
  X(sdl2_mixer, Mix_HaltChannel) \
  X(sdl2_mixer, Mix_LoadWAV_RW) \
  X(sdl2_mixer, Mix_OpenAudioDevice) \
  X(sdl2_mixer, Mix_Pause) \
  X(sdl2_mixer, Mix_Paused) \
  X(sdl2_mixer, Mix_PlayChannel) \
  X(sdl2_mixer, Mix_Playing) \
  X(sdl2_mixer, Mix_QuickLoad_RAW) \
  X(sdl2_mixer, Mix_Resume) \
  X(sdl2_mixer, Mix_Volume)

INKWAY_LAZY_LIBRARY(sdl2_mixer, "libSDL2_mixer-2.0.so.0", INKWAY_SDL2_MIXER_FUNCTIONS)
