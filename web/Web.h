// Included ahead of every source of the browser build: what the browser's SDL
// 1.2 (emscripten's, written in JavaScript) provides but its headers leave
// out. Nothing of the game's own sources changes for the browser.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The keyboard's state, indexed by key, as the desktop's SDL 1.2 gives it.
unsigned char* SDL_GetKeyState(int* numkeys);

#ifdef __cplusplus
}
#endif
