#include "shell/Media.h"

#include "shell/Constants.h"

#include <SDL_image.h>

SDL_Surface* screen = nullptr;
TTF_Font* font = nullptr;

SDL_Surface* sprites = nullptr;
SDL_Surface* background = nullptr;
SDL_Surface* gui = nullptr;
SDL_Surface* titlescreen = nullptr;
SDL_Surface* earth = nullptr;

Mix_Chunk* powerup = nullptr;
Mix_Chunk* collect = nullptr;
Mix_Chunk* bump = nullptr;
Mix_Chunk* explosion = nullptr;
Mix_Chunk* hit = nullptr;
Mix_Chunk* laser = nullptr;
Mix_Chunk* earthexploding = nullptr;

namespace {

const char* const fontFile = "UpheavalPro.ttf";
const int fontSize = 40;

// Every letter the screens write. A damaged font file can still open and then
// fail on the first glyph it lacks, so a font counts as opened only once it
// has written all of them.
const char* const fontProbe = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789/ abcdefghijklmnopqrstuvwxyz";

Uint32 bigEndian(const Uint8* bytes)
{
    return (Uint32(bytes[0]) << 24) | (Uint32(bytes[1]) << 16) | (Uint32(bytes[2]) << 8) | bytes[3];
}

// A TrueType file lists its tables up front; a file cut short leaves some of
// them reaching past its end, though the font engine may still open it.
bool fontFileWhole(const char* path)
{
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file)
        return false;
    const int size = SDL_RWseek(file, 0, RW_SEEK_END);
    SDL_RWseek(file, 0, RW_SEEK_SET);
    Uint8 header[12];
    bool whole = size > 0 && SDL_RWread(file, header, sizeof header, 1) == 1;
    const int tables = whole ? (header[4] << 8) | header[5] : 0;
    for (int i = 0; whole && i < tables; ++i) {
        Uint8 entry[16];
        whole = SDL_RWread(file, entry, sizeof entry, 1) == 1 &&
                Uint64(bigEndian(entry + 8)) + bigEndian(entry + 12) <= Uint64(size);
    }
    SDL_RWclose(file);
    return whole;
}

TTF_Font* openFont()
{
    if (!fontFileWhole(fontFile))
        return nullptr;
    TTF_Font* opened = TTF_OpenFont(fontFile, fontSize);
    if (!opened)
        return nullptr;
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* probe = TTF_RenderText_Solid(opened, fontProbe, white);
    if (!probe) {
        TTF_CloseFont(opened);
        return nullptr;
    }
    SDL_FreeSurface(probe);
    return opened;
}

struct PictureFile {
    const char* path;
    SDL_Surface** picture;
    bool drawnWhole;
};

// In loading order. The pictures drawn whole are run-length encoded; the
// sprite sheet is drawn a small clip at a time, and a clip of an encoded
// picture has to walk the encoded rows above and beside it, so it stays keyed
// plainly.
const PictureFile pictureFiles[] = {
    {"images/sprtsheet.png", &sprites, false},
    {"images/background.png", &background, true},
    {"images/gui.png", &gui, true},
    {"images/titlescreen.png", &titlescreen, true},
    {"images/earth.png", &earth, true},
};

struct SoundFile {
    const char* path;
    Mix_Chunk** chunk;
    int plays;
};

// In loading order; `plays` counts the requests to play each sound.
SoundFile soundFiles[] = {
    {"sounds/powerup.wav", &powerup, 0},
    {"sounds/collect.wav", &collect, 0},
    {"sounds/bump.wav", &bump, 0},
    {"sounds/explosion.wav", &explosion, 0},
    {"sounds/hit.wav", &hit, 0},
    {"sounds/laser.wav", &laser, 0},
    {"sounds/earthexploding.wav", &earthexploding, 0},
};

SoundFile* soundFileOf(const Mix_Chunk* chunk)
{
    if (!chunk)
        return nullptr;
    for (SoundFile& sound : soundFiles)
        if (*sound.chunk == chunk)
            return &sound;
    return nullptr;
}

}

bool initSystems()
{
    if (SDL_Init(SDL_INIT_EVERYTHING) == -1)
        return false;
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenBpp, SDL_SWSURFACE);
    if (!screen)
        return false;
    if (TTF_Init() == -1)
        return false;
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == -1)
        return false;
    SDL_WM_SetCaption("ZOZEROZ 1", nullptr);
    return true;
}

bool loadAssets()
{
    font = openFont();
    if (!font)
        return false;
    for (const PictureFile& picture : pictureFiles)
        *picture.picture = loadImage(picture.path, picture.drawnWhole);
    for (SoundFile& sound : soundFiles)
        *sound.chunk = Mix_LoadWAV_RW(SDL_RWFromFile(sound.path, "rb"), 1);
    return true;
}

SDL_Surface* loadImage(const char* filename, bool runLengthEncoded)
{
    SDL_Surface* loaded = IMG_Load(filename);
    if (!loaded)
        return nullptr;
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    // Run-length encoding skips the transparent runs and copies the opaque ones
    // whole; it changes no pixel of any blit, only what a blit costs.
    if (converted)
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY | (runLengthEncoded ? SDL_RLEACCEL : 0),
                        SDL_MapRGB(converted->format, 0, 255, 255));
    return converted;
}

void drawSurface(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip)
{
    SDL_Rect offset;
    offset.x = static_cast<Sint16>(x);
    offset.y = static_cast<Sint16>(y);
    offset.w = 0;
    offset.h = 0;
    SDL_BlitSurface(source, clip, destination, &offset);
}

void releaseAssets()
{
    // Each handle is cleared as it is freed, so nothing can reach freed media afterwards.
    for (const PictureFile& picture : pictureFiles) {
        SDL_FreeSurface(*picture.picture);
        *picture.picture = nullptr;
    }
    TTF_CloseFont(font);
    font = nullptr;
    for (SoundFile& sound : soundFiles) {
        Mix_FreeChunk(*sound.chunk);
        *sound.chunk = nullptr;
    }
    Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}

void playSound(Mix_Chunk* chunk)
{
    if (SoundFile* sound = soundFileOf(chunk))
        sound->plays += 1;
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

int soundPlays(const Mix_Chunk* chunk)
{
    const SoundFile* sound = soundFileOf(chunk);
    return sound ? sound->plays : 0;
}
