// The least an SDL 1.2 game can do: an 840 × 840 window flipped at the
// game's pace, 16 ms a pass, one event a pass, until Escape or a close.
#include <SDL.h>

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) == -1)
        return 1;
    SDL_Surface* screen = SDL_SetVideoMode(840, 840, 32, SDL_SWSURFACE);
    if (!screen)
        return 1;
    SDL_WM_SetCaption("bare flip", nullptr);
    bool quit = false;
    while (!quit) {
        const Uint32 start = SDL_GetTicks();
        SDL_Event event;
        if (SDL_PollEvent(&event))
            quit = event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
        if (SDL_Flip(screen) == -1)
            return 1;
        const int elapsed = static_cast<int>(SDL_GetTicks() - start);
        if (elapsed < 16)
            SDL_Delay(static_cast<Uint32>(16 - elapsed));
    }
    SDL_Quit();
    return 0;
}
