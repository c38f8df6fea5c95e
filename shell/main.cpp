/*
 * Hands control to playGame and returns its result as the exit status.
 */
#include "shell/Game.h"

int main(int, char**)
{
    return playGame();
}
