#pragma once

struct Game;

// The title picture with its eleven pulsing lines.
void drawTitleScreen(const Game& game);

// The running mission: backdrop, earth, aliens, explosions, then the ship and HUD.
void drawPlayfield(const Game& game);

// The laser beam, the white flash of the exploding earth, then the closing words.
void drawEnding(const Game& game);

// "game paused" in the middle of the frozen playfield.
void drawPauseText(const Game& game);

// A line of the screens' own kind, centred across the screen with its top at
// y, in their pulsing colour: for what the program around the game adds to them.
void drawScreenLine(const char* text, int y, const Game& game);

// The same with its left end at x: for a column of lines.
void drawScreenText(const char* text, int x, int y, const Game& game);

// Which point of a small text a place given for it is: the middle of its
// bottom edge (a label above a ship), or its top-right corner.
enum class TextAnchor { bottomMiddle, topRight };

// A few small words beside the playfield's pieces, in the screens' pulsing
// colour or in green (a race's good news); where they go is anchored as said.
void drawSmallText(const char* text, int x, int y, TextAnchor anchor, const Game& game, bool green = false);

// A short word to the player in a top corner, over whatever shows: the right
// one, or the left.
void drawCornerNotice(const char* text, const Game& game, bool left = false);

// The draw phase: the steps that the game's state calls for, in their order.
// It reads the game and changes nothing in it.
void drawScreens(const Game& game);
