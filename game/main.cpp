/*
 * Runs the game through playGame and returns its result as the exit status.
 */
#include "game/Game.h"

int main(int, char**)
{
    return playGame();
}
