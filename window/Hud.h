#pragma once

class Player;

// The HUD over the playfield: its frame, the health and energy bars, the
// laser's charge and the tow indicator over the collector.
void drawHud(const Player& player);
