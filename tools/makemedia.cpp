// makemedia: draws every picture, synthesises every sound and draws the font of ZOZEROZ 1.
//
// Usage: makemedia OUTDIR [--contact-sheet FILE.png]
// Writes OUTDIR/images/*.png, OUTDIR/sounds/*.wav, the desktop icons
// OUTDIR/icons/zozeroz-SIZE.png (and zozeroz-maskable-512.png, for launchers that
// cut icons to their own shape) and the game's font, OUTDIR/UpheavalPro.ttf;
// with --contact-sheet it also writes FILE.png, every region of the sprite
// sheet enlarged and labelled, and the font's characters, for review.
//
// Everything is procedural and deterministic: the only randomness comes from
// fixed-seed xorshift generators and integer hashes, so the same binary always
// writes byte-identical files.
//
// The game's pictures are plain RGB (the desktop icons RGBA).  The game draws
// them with a colour key on pure cyan (0,255,255), so cyan means "transparent"
// and no visible pixel may be cyan or close to it (Image::put nudges any such
// colour away).
//
// The makers of the pictures, the sounds, the icons and the face live in
// tools/media/; the sprite sheet's layout is the game's own, from
// window/SpriteMap.h, and so are the font's name and size, from window/Media.h.

#include "window/Media.h"
#include "window/SpriteMap.h"
#include "tools/media/Backdrops.h"
#include "tools/media/ContactSheet.h"
#include "tools/media/Face.h"
#include "tools/media/HudFrame.h"
#include "tools/media/Icons.h"
#include "tools/media/Save.h"
#include "tools/media/Sounds.h"
#include "tools/media/SpriteSheet.h"
#include "tools/media/Title.h"
#include "tools/media/TrueType.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
    std::string out, contactSheet;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--contact-sheet" && i + 1 < argc) contactSheet = argv[++i];
        else if (arg.rfind("--", 0) != 0 && out.empty()) out = arg;
        else usage = true;
    }
    if (usage || out.empty()) {
        std::fprintf(stderr, "usage: makemedia OUTDIR [--contact-sheet FILE.png]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out + "/images", ec);
    if (!ec) std::filesystem::create_directories(out + "/sounds", ec);
    if (!ec) std::filesystem::create_directories(out + "/icons", ec);
    if (ec) {
        std::fprintf(stderr, "makemedia: cannot create folders in %s\n", out.c_str());
        return 1;
    }
    stbi_write_png_compression_level = 9;
    stbi_write_force_png_filter = -1;

    bool ok = true;
    const Face face = makeFace();
    ok &= saveBytes(trueTypeFont(face), out + "/" + fontFile);
    {
        Image sheet(spriteSheetWidth, spriteSheetHeight);
        makeSpriteSheet(sheet);
        ok &= saveImage(sheet, out + "/images/sprtsheet.png");
        if (!contactSheet.empty()) ok &= saveImage(makeContactSheet(sheet, face), contactSheet);
    }
    {
        Image bg(1680, 1680);
        makeBackground(bg);
        ok &= saveImage(bg, out + "/images/background.png");
    }
    {
        Image gui(840, 840);
        makeGui(gui);
        ok &= saveImage(gui, out + "/images/gui.png");
    }
    {
        Image title(840, 840);
        makeTitle(title);
        ok &= saveImage(title, out + "/images/titlescreen.png");
    }
    {
        Image earth(100, 100);
        makeEarth(earth);
        ok &= saveImage(earth, out + "/images/earth.png");
    }
    for (int size : {16, 32, 48, 64, 128, 192, 256, 512})
        ok &= saveIcon(makeIcon(size), out + "/icons/zozeroz-" + std::to_string(size) + ".png");
    ok &= saveIcon(makeMaskableIcon(512), out + "/icons/zozeroz-maskable-512.png");
    ok &= saveSound(sndCollect(), out + "/sounds/collect.wav");
    ok &= saveSound(sndPowerup(), out + "/sounds/powerup.wav");
    ok &= saveSound(sndBump(), out + "/sounds/bump.wav");
    ok &= saveSound(sndExplosion(1.0, 9001u, 2600, 0.28, 55, 0.4, 0.6), out + "/sounds/explosion.wav");
    ok &= saveSound(sndHit(), out + "/sounds/hit.wav");
    ok &= saveSound(sndLaser(), out + "/sounds/laser.wav");
    ok &= saveSound(sndExplosion(2.2, 777u, 1500, 0.7, 36, 1.1, 0.65), out + "/sounds/earthexploding.wav");
    return ok ? 0 : 1;
}
