// SDL, opened when the game first opens a window, a game controller or the sound device.
#include "host/core/lazy_library.h"

// Every function of the library the game, its tools and tests call.
#define INKWAY_SDL2_FUNCTIONS(X) \
  X(sdl2, SDL_CreateWindow) \
  X(sdl2, SDL_Delay) \
  X(sdl2, SDL_DestroyWindow) \
  X(sdl2, SDL_GL_CreateContext) \
  X(sdl2, SDL_GL_DeleteContext) \
  X(sdl2, SDL_GL_GetDrawableSize) \
  X(sdl2, SDL_GL_MakeCurrent) \
  X(sdl2, SDL_GL_ResetAttributes) \
  X(sdl2, SDL_GL_SetAttribute) \
  X(sdl2, SDL_GL_SetSwapInterval) \
  X(sdl2, SDL_GL_SwapWindow) \
  X(sdl2, SDL_GameControllerClose) \
  X(sdl2, SDL_GameControllerGetAttached) \
  X(sdl2, SDL_GameControllerGetJoystick) \
  X(sdl2, SDL_GameControllerHasRumble) \
  X(sdl2, SDL_GameControllerName) \
  X(sdl2, SDL_GameControllerOpen) \
  X(sdl2, SDL_GameControllerRumble) \
  X(sdl2, SDL_GetDisplayBounds) \
  X(sdl2, SDL_GetDisplayUsableBounds) \
  X(sdl2, SDL_GetError) \
  X(sdl2, SDL_GetTicks64) \
  X(sdl2, SDL_GetWindowDisplayMode) \
  X(sdl2, SDL_GetWindowFromID) \
  X(sdl2, SDL_GetWindowPosition) \
  X(sdl2, SDL_GetWindowSize) \
  X(sdl2, SDL_GetWindowWMInfo) \
  X(sdl2, SDL_InitSubSystem) \
  X(sdl2, SDL_IsGameController) \
  X(sdl2, SDL_JoystickAttachVirtualEx) \
  X(sdl2, SDL_JoystickDetachVirtual) \
  X(sdl2, SDL_JoystickInstanceID) \
  X(sdl2, SDL_NumJoysticks) \
  X(sdl2, SDL_PollEvent) \
  X(sdl2, SDL_PushEvent) \
  X(sdl2, SDL_QuitSubSystem) \
  X(sdl2, SDL_RWFromConstMem) \
  X(sdl2, SDL_StartTextInput) \
  X(sdl2, SDL_StopTextInput) \
  X(sdl2, SDL_WasInit) \
  X(sdl2, SDL_strlcpy)

INKWAY_LAZY_LIBRARY(sdl2, "libSDL2-2.0.so.0", INKWAY_SDL2_FUNCTIONS)
