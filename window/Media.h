#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "core/Constants.h"
#include "core/Cues.h"

// The frame every screen is drawn into, 840 × 840. In a window of the
// game's own size it is the window's surface itself; in any other it is a
// surface of its own, presented scaled.
extern SDL_Surface* screen;

// The window's surface, or the whole screen's in fullscreen; it belongs to SDL.
extern SDL_Surface* window;

// The font of every screen text.
extern TTF_Font* font;

// The same face, smaller, for the few words set beside the playfield's
// pieces: a ghost's label, a race's splits.
extern TTF_Font* smallFont;

// The pictures; a picture that failed to load stays null and is simply not drawn.
extern SDL_Surface* sprites;
extern SDL_Surface* background;
extern SDL_Surface* gui;
extern SDL_Surface* titlescreen;
extern SDL_Surface* earth;

// The sounds; a sound that failed to load stays null and is simply not heard.
extern Mix_Chunk* powerup;
extern Mix_Chunk* collect;
extern Mix_Chunk* bump;
extern Mix_Chunk* explosion;
extern Mix_Chunk* hit;
extern Mix_Chunk* laser;
extern Mix_Chunk* earthexploding;

// The folder the program was built from, where it looks for its media when
// neither the folder it runs in nor its own folder holds them; null for none.
extern const char* mediaBuiltFrom;

// The media files, named as the game finds them in its media folder, in
// loading order, each with the handle it fills. The font is the game's own
// face, which the media generator draws and writes under this name.
const char* const fontFile = "UpheavalPro.ttf";

// The size every screen text is set at, in points: at SDL_ttf's 72 dots to
// the inch, pixels to the em. The face is drawn on this very grid.
const int fontSize = 40;

// The small face's size: half, so that it keeps to the same grid.
const int smallFontSize = 20;

struct PictureFile {
    const char* path;
    SDL_Surface** picture;
    bool drawnWhole;
};
const int pictureFileCount = 5;
extern const PictureFile pictureFiles[pictureFileCount];

struct SoundFile {
    const char* path;
    Mix_Chunk** chunk;
};
const int soundFileCount = 7;
extern const SoundFile soundFiles[soundFileCount];

// Starts SDL, opens the window (at the game's own size unless asked for
// another, or fullscreen) and the font engine, and the mixer when there is a
// sound device; false at the first failure, which it names on standard
// error. Without sound it warns and the game plays on in silence.
bool initSystems(int windowWidth = screenWidth, int windowHeight = screenHeight, bool fullscreen = false);

// Opens the window anew at this size, or fullscreen at the screen's; the
// frame goes on. False, said on standard error, when SDL cannot.
bool setWindow(int width, int height, bool fullscreen);

// Reads the font, the pictures and the sounds from the first folder that
// holds the font: the working folder, the program's own, or the one it was
// built from. False only when the font cannot be found or opened; each file
// it cannot read is named on standard error, and a font found nowhere with
// every place it looked.
bool loadAssets();

// A picture in the display's format with pure cyan transparent, or null;
// run-length encoded for fast drawing when it is drawn whole.
SDL_Surface* loadImage(const char* filename, bool runLengthEncoded = false);

// Draws the source, or only its clip rectangle, with its top-left corner at (x, y).
void drawSurface(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip = nullptr);

// The same, see-through: blended over what is there at this opacity (out of
// SDL_ALPHA_OPAQUE). The picture, shared by every draw, is opaque again
// afterwards, as every picture of the game is drawn.
void drawSurfaceSeeThrough(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip, Uint8 opacity);

// How a frame reaches the screen: a plain flip of the frame until the program
// that owns the window puts its own presenter here (one that scales the frame
// to the window). -1 when it cannot be shown.
extern int (*flipScreen)(SDL_Surface*);

// Frees the media and shuts the libraries down.
void releaseAssets();

// Plays a sound once on the first free mixer channel; dropped when all are
// busy. Nothing but the count without the mixer or without the sound.
void playSound(Mix_Chunk* chunk);

// The file's sound that the rules call by this name.
Mix_Chunk* soundOf(Cue cue);

// Plays the sounds a pass asked for, each once, in the order it asked.
void playSounds(const Cues& cues);

// Switches every sound off, or on again; a sound asked for while they are off
// is counted but not heard.
void muteSound(bool muted);
bool soundMuted();

// How many times the game has asked for this sound since start-up, heard or not.
int soundPlays(const Mix_Chunk* chunk);

// The same for the sound of the rules' cue, by its name, loaded or not.
int soundPlays(Cue cue);
