#include "window/Media.h"

#include "window/AlsaSilence.h"
#include "core/Constants.h"
#include "core/Report.h"

#include <SDL_image.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

SDL_Surface* screen = nullptr;
SDL_Surface* window = nullptr;
TTF_Font* font = nullptr;
TTF_Font* smallFont = nullptr;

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

#ifdef ZOZEROZ_MEDIA_BUILT_FROM
const char* mediaBuiltFrom = ZOZEROZ_MEDIA_BUILT_FROM;
#else
const char* mediaBuiltFrom = nullptr;
#endif

// The pictures drawn whole are run-length encoded; the sprite sheet is drawn a
// small clip at a time, and a clip of an encoded picture has to walk the
// encoded rows above and beside it, so it stays keyed plainly.
const PictureFile pictureFiles[pictureFileCount] = {
    {"images/sprtsheet.png", &sprites, false},
    {"images/background.png", &background, true},
    {"images/gui.png", &gui, true},
    {"images/titlescreen.png", &titlescreen, true},
    {"images/earth.png", &earth, true},
};

// In the order of the rules' names for them.
static_assert(soundFileCount == cueKinds, "a file for every sound the rules ask for");
const SoundFile soundFiles[soundFileCount] = {
    {"sounds/powerup.wav", &powerup},
    {"sounds/collect.wav", &collect},
    {"sounds/bump.wav", &bump},
    {"sounds/explosion.wav", &explosion},
    {"sounds/hit.wav", &hit},
    {"sounds/laser.wav", &laser},
    {"sounds/earthexploding.wav", &earthexploding},
};

namespace {

// Every letter the screens write. A damaged font file can still open and then
// fail on the first glyph it lacks, so a font counts as opened only once it
// has written all of them.
const char* const fontProbe = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789/ abcdefghijklmnopqrstuvwxyz";

Uint32 bigEndian(const Uint8* bytes)
{
    return (Uint32(bytes[0]) << 24) | (Uint32(bytes[1]) << 16) | (Uint32(bytes[2]) << 8) | bytes[3];
}

// What a player can do when the game's files are found nowhere.
const char* const mediaRemedy =
    "start the game from the folder that holds images/, sounds/ and UpheavalPro.ttf, or use the installed zozeroz command";

// The folder the media are read from; empty for the working folder, whose
// files are named as they always were.
char mediaFolder[PATH_MAX];

// A media file's path in that folder, good until the next call.
const char* mediaPath(const char* file)
{
    static char path[PATH_MAX + 64];
    std::snprintf(path, sizeof path, "%s%s%s", mediaFolder, mediaFolder[0] ? "/" : "", file);
    return path;
}

// That folder as the messages name it.
const char* mediaFolderName()
{
    return mediaFolder[0] ? mediaFolder : workingFolder();
}

// The folder this program's file is in, or false when the system does not say.
bool programFolder(char* folder, size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", folder, size - 1);
    if (length <= 0)
        return false;
    folder[length] = '\0';
    char* slash = std::strrchr(folder, '/');
    if (!slash)
        return false;
    slash[slash == folder ? 1 : 0] = '\0';
    return true;
}

// Finds the media: in the working folder, as always; then beside the
// program, as a copied or unpacked game keeps them; then in the folder the
// program was built from, for a program started from its build tree. The
// first that holds the font is the one every file is read from, so that a
// game never mixes two copies. Without any, it says where it looked.
bool findMedia()
{
    char beside[PATH_MAX];
    const bool besideKnown = programFolder(beside, sizeof beside);
    const char* const places[] = {"", besideKnown ? beside : nullptr, mediaBuiltFrom};
    for (const char* place : places) {
        if (!place)
            continue;
        std::snprintf(mediaFolder, sizeof mediaFolder, "%s", place);
        if (access(mediaPath(fontFile), F_OK) == 0)
            return true;
    }
    mediaFolder[0] = '\0';
    reportError("cannot find the font %s: looked in the working folder %s%s%s%s%s; %s", fontFile, workingFolder(),
                besideKnown ? ", beside the program in " : "", besideKnown ? beside : "",
                mediaBuiltFrom ? ", and in the folder it was built from, " : "", mediaBuiltFrom ? mediaBuiltFrom : "",
                mediaRemedy);
    return false;
}

// A TrueType file lists its tables up front; a file cut short leaves some of
// them reaching past its end, though the font engine may still open it.
bool fontFileWhole(std::FILE* file)
{
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::rewind(file);
    Uint8 header[12];
    bool whole = size > 0 && std::fread(header, sizeof header, 1, file) == 1;
    const int tables = whole ? (header[4] << 8) | header[5] : 0;
    for (int i = 0; whole && i < tables; ++i) {
        Uint8 entry[16];
        whole = std::fread(entry, sizeof entry, 1, file) == 1 &&
                Uint64(bigEndian(entry + 8)) + bigEndian(entry + 12) <= Uint64(size);
    }
    return whole;
}

// Opens the font at this size, or says on standard error why it cannot and returns null.
TTF_Font* openFont(int size)
{
    if (!findMedia())
        return nullptr;
    std::FILE* file = std::fopen(mediaPath(fontFile), "rb");
    if (!file) {
        reportError("cannot open the font %s in %s: %s; reinstall the game", fontFile, mediaFolderName(),
                    std::strerror(errno));
        return nullptr;
    }
    const bool whole = fontFileWhole(file);
    std::fclose(file);
    if (!whole) {
        reportError("cannot use the font %s in %s: the file is cut short or damaged; reinstall the game", fontFile,
                    mediaFolderName());
        return nullptr;
    }
    TTF_Font* opened = TTF_OpenFont(mediaPath(fontFile), size);
    if (!opened) {
        reportError("cannot open the font %s in %s: TTF_OpenFont: %s; reinstall the game", fontFile,
                    mediaFolderName(), TTF_GetError());
        return nullptr;
    }
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* probe = TTF_RenderText_Solid(opened, fontProbe, white);
    if (!probe) {
        reportError("cannot write with the font %s in %s: TTF_RenderText_Solid: %s; reinstall the game", fontFile,
                    mediaFolderName(), TTF_GetError());
        TTF_CloseFont(opened);
        return nullptr;
    }
    SDL_FreeSurface(probe);
    return opened;
}

// How many times the game has asked for each sound, in the table's order;
// counted apart from the mixer, so that games on several threads count right.
std::atomic<int> soundRequests[soundFileCount];

// Every sound switched off by the player.
bool muted = false;

// The frame when it is not the window itself.
SDL_Surface* ownFrame = nullptr;

// The mixer is open: sounds are loaded and played.
bool soundOn = false;

// Opens the sound device and the mixer; without them the game plays in
// silence, every sound left null.
bool startSound()
{
    // The game says itself, in one line, when there is no sound.
    const AlsaSilence quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1) {
        reportWarning("no sound: cannot open the sound device: %s; playing on in silence", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == -1) {
        reportWarning("no sound: Mix_OpenAudio: %s; playing on in silence", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// The game reads only the keys, the window's close and its focus. Anything
// else would crowd the queue it takes one event a pass from: a moving mouse
// alone sends more events than that, and keys pressed behind them would wait
// for seconds, or be dropped once the queue is full.
void ignoreUnusedEvents()
{
    static const int unused[] = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_VIDEOEXPOSE};
    for (int type : unused)
        SDL_EventState(type, SDL_IGNORE);
}

// The sound's place in the table, or -1 for none.
int soundIndexOf(const Mix_Chunk* chunk)
{
    for (int i = 0; chunk && i < soundFileCount; ++i)
        if (*soundFiles[i].chunk == chunk)
            return i;
    return -1;
}

}

bool setWindow(int width, int height, bool fullscreen)
{
    window = SDL_SetVideoMode(width, height, screenBpp, SDL_SWSURFACE | (fullscreen ? SDL_FULLSCREEN : 0));
    if (!window) {
        reportError("cannot open the %d x %d %s: SDL_SetVideoMode: %s", width, height,
                    fullscreen ? "fullscreen" : "window", SDL_GetError());
        return false;
    }
    if (!fullscreen && width == screenWidth && height == screenHeight) {
        SDL_FreeSurface(ownFrame);
        ownFrame = nullptr;
        screen = window;
        return true;
    }
    // The frame of its own, in the window's very pixel format, so that
    // presenting it is a matter of copying pixels.
    if (!ownFrame) {
        const SDL_PixelFormat* f = window->format;
        ownFrame = SDL_CreateRGBSurface(SDL_SWSURFACE, screenWidth, screenHeight, f->BitsPerPixel, f->Rmask,
                                        f->Gmask, f->Bmask, f->Amask);
        if (!ownFrame) {
            reportError("cannot make the %d x %d frame: %s", screenWidth, screenHeight, SDL_GetError());
            return false;
        }
    }
    screen = ownFrame;
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    return true;
}

bool initSystems(int windowWidth, int windowHeight, bool fullscreen)
{
    // Sound comes up on its own below: a game without it can still be played.
    if (SDL_Init(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO) == -1) {
        reportError("cannot start SDL: SDL_Init: %s; the game needs a graphical display", SDL_GetError());
        return false;
    }
    if (!setWindow(windowWidth, windowHeight, fullscreen))
        return false;
    ignoreUnusedEvents();
    if (TTF_Init() == -1) {
        reportError("cannot start the font engine: TTF_Init: %s", TTF_GetError());
        return false;
    }
    soundOn = startSound();
    SDL_WM_SetCaption("ZOZEROZ 1", nullptr);
    return true;
}

bool loadAssets()
{
    font = openFont(fontSize);
    if (!font)
        return false;
    smallFont = openFont(smallFontSize);
    if (!smallFont) {
        TTF_CloseFont(font);
        font = nullptr;
        return false;
    }
    for (const PictureFile& picture : pictureFiles) {
        *picture.picture = loadImage(mediaPath(picture.path), picture.drawnWhole);
        if (!*picture.picture)
            reportWarning("cannot load the picture %s in %s: %s; playing on without it", picture.path,
                          mediaFolderName(), IMG_GetError());
    }
    if (!soundOn)
        return true;
    for (const SoundFile& sound : soundFiles) {
        *sound.chunk = Mix_LoadWAV_RW(SDL_RWFromFile(mediaPath(sound.path), "rb"), 1);
        if (!*sound.chunk)
            reportWarning("cannot load the sound %s in %s: %s; playing on without it", sound.path, mediaFolderName(),
                          Mix_GetError());
    }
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

void drawSurfaceSeeThrough(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip, Uint8 opacity)
{
    if (!source)
        return;
    // The colour key holds with the surface's own alpha on SDL 1.2 and on
    // its compatibility library alike. A picture kept run-length encoded
    // stays so (SDL 1.2 drops the encoding unless asked to keep it).
    const Uint32 kept = source->flags & SDL_RLEACCELOK;
    SDL_SetAlpha(source, SDL_SRCALPHA | kept, opacity);
    drawSurface(x, y, source, destination, clip);
    SDL_SetAlpha(source, kept, SDL_ALPHA_OPAQUE);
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
    TTF_CloseFont(smallFont);
    smallFont = nullptr;
    for (const SoundFile& sound : soundFiles) {
        Mix_FreeChunk(*sound.chunk);
        *sound.chunk = nullptr;
    }
    if (soundOn)
        Mix_CloseAudio();
    soundOn = false;
    TTF_Quit();
    SDL_FreeSurface(ownFrame);
    ownFrame = nullptr;
    SDL_Quit();
    screen = nullptr;
    window = nullptr;
}

void playSound(Mix_Chunk* chunk)
{
    const int i = soundIndexOf(chunk);
    if (i >= 0)
        soundRequests[i].fetch_add(1, std::memory_order_relaxed);
    // Without the mixer, or without the sound, there is nothing to play and
    // nothing of the mixer's is touched.
    if (!muted && soundOn && chunk)
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

int (*flipScreen)(SDL_Surface*) = SDL_Flip;

Mix_Chunk* soundOf(Cue cue)
{
    return *soundFiles[static_cast<int>(cue)].chunk;
}

void playSounds(const Cues& cues)
{
    for (int i = 0; i < cues.count; ++i)
        playSound(soundOf(cues.cue[i]));
}

void muteSound(bool off)
{
    muted = off;
    if (muted && soundOn)
        Mix_HaltChannel(-1);
}

bool soundMuted()
{
    return muted;
}

int soundPlays(Cue cue)
{
    return soundRequests[static_cast<int>(cue)].load(std::memory_order_relaxed);
}

int soundPlays(const Mix_Chunk* chunk)
{
    const int i = soundIndexOf(chunk);
    return i >= 0 ? soundRequests[i].load(std::memory_order_relaxed) : 0;
}
