// Where the browser's SDL 1.2 (emscripten's, in JavaScript) differs from the
// desktop's, each entry replaces one of its functions so that the game draws
// and sounds the same; the game's own sources stay as they are.
mergeInto(LibraryManager.library, {
  // Missing there: pictures are converted to the display's format.
  SDL_DisplayFormat__deps: ['SDL_DisplayFormatAlpha'],
  SDL_DisplayFormat: function(surf) {
    return _SDL_DisplayFormatAlpha(surf);
  },

  // A no-op there: the key colour becomes transparent once, when it is set,
  // as a colour key makes it on the desktop (0x20000 is SDL_SRCCOLORKEY here).
  // A picture left with no transparent pixel at all (the backdrop) moves to
  // an opaque canvas, which the browser copies where it would otherwise
  // blend every pixel of every blit.
  SDL_SetColorKey__deps: ['$zozerozOwnCanvas'],
  SDL_SetColorKey: function(surf, flag, key) {
    var data = SDL.surfaces[surf];
    if (!data || !(flag & 0x20000)) return 0;
    var r = key & 0xff, g = (key >> 8) & 0xff, b = (key >> 16) & 0xff;
    var image = data.ctx.getImageData(0, 0, data.width, data.height);
    var pixels = image.data;
    var opaque = true;
    for (var i = 0; i < pixels.length; i += 4) {
      if (pixels[i] === r && pixels[i + 1] === g && pixels[i + 2] === b) pixels[i + 3] = 0;
      opaque = opaque && pixels[i + 3] === 255;
    }
    if (opaque) {
      var canvas = document.createElement('canvas');
      canvas.width = data.width;
      canvas.height = data.height;
      zozerozOwnCanvas(data, canvas, canvas.getContext('2d', { alpha: false }));
    }
    data.ctx.putImageData(image, 0, 0);
    return 0;
  },

  // A surface given a canvas of its own (an opaque picture's, a text kept
  // coloured): the canvas it was made with goes back to the SDL's pool.
  $zozerozOwnCanvas: function(data, canvas, ctx) {
    SDL.canvasPool.push(data.canvas);
    data.canvas = canvas;
    data.ctx = ctx;
    data.ownCanvas = true;
  },

  // A surface on a canvas of its own keeps it out of the SDL's pool of
  // canvases, from which new surfaces are made and must start out clear.
  SDL_FreeSurface: function(surf) {
    var data = surf && SDL.surfaces[surf];
    if (!data) return;
    if (data.ownCanvas && {{{ makeGetValue('surf', C_STRUCTS.SDL_Surface.refcount, 'i32') }}} <= 1) data.canvas = null;
    SDL.freeSurface(surf);
  },

  // A picture that failed to load is simply not drawn, as on the desktop,
  // where a blit of nothing fails with -1 instead of throwing.
  SDL_UpperBlit: function(src, srcrect, dst, dstrect) {
    if (!src || !dst || !SDL.surfaces[src] || !SDL.surfaces[dst]) return -1;
    return SDL.blitSurface(src, srcrect, dst, dstrect, false);
  },

  // Missing there. The game leaves the mouse's events out of the queue it
  // takes one event a pass from: a moving mouse would hold the keys back.
  // The events of an ignored type are dropped as they are taken.
  SDL_EventState: function(type, state) {
    if (!SDL.ignoredTypes) {
      SDL.ignoredTypes = {};
      var makeCEvent = SDL.makeCEvent;
      SDL.makeCEvent = function(event, ptr) {
        if (typeof event != 'number' && SDL.ignoredTypes[SDL.DOMEventToSDLEvent[event.type]]) return false;
        return makeCEvent(event, ptr);
      };
    }
    var was = SDL.ignoredTypes[type] ? 0 : 1;
    if (state === 0) SDL.ignoredTypes[type] = true;
    if (state === 1) delete SDL.ignoredTypes[type];
    return was;
  },

  // The game reads the pad once a pass; there, reading it also queues its
  // changes as events, which the game leaves out of its queue as on the desktop.
  SDL_JoystickEventState__deps: ['SDL_EventState'],
  SDL_JoystickEventState: function(state) {
    if (state < 0) return SDL.joystickEventState;
    SDL.joystickEventState = state;
    for (var type = 0x600; type <= 0x604; type++) _SDL_EventState(type, state);
    return state;
  },

  // The screen is the page's canvas, drawn as the game draws; a flip only
  // counts the pass, for the page and its tests. The canvas is opaque, as a
  // window is: the browser then neither keeps nor blends an alpha channel
  // that nothing shows. Its context is made so here, at the start, before
  // the SDL asks for one with an alpha channel.
  SDL_Flip__postset: "if (Module['canvas']) Module['canvas'].getContext('2d', { alpha: false });",
  SDL_Flip: function(surf) {
    Module['zozerozPasses'] = (Module['zozerozPasses'] || 0) + 1;
    return 0;
  },

  // There, opening the mixer opens a Web Audio context too, through which
  // the browser renders silence for as long as the page lives; the game's
  // sounds are all preloaded audio elements, which never use it. The mixer
  // opens without one.
  Mix_OpenAudio: function(frequency, format, channels, chunksize) {
    SDL.allocateChannels(32);
    SDL.mixerFrequency = frequency;
    SDL.mixerFormat = format;
    SDL.mixerNumChannels = channels;
    SDL.mixerChunkSize = chunksize;
    return 0;
  },

  // Text as the desktop's SDL_ttf draws it: the font's own ascent and descent
  // from its file, the surface ascent + descent + 1 rows high with the
  // baseline under the ascent, each glyph at the sum of the advances before
  // it, moved by the font's kerning of the pair it ends, and whole pixels
  // only (the desktop's "solid" text has no soft edges). A string is laid out
  // once and kept as a white mask; each call colours it.
  $ZozerozText: {
    files: {},
    metrics: {},
    masks: { canvases: {}, count: 0 },
    colouredTexts: { canvases: {}, count: 0 },

    // A canvas kept under its key. Pass after pass the game writes the same
    // few texts in the few colours of its pulse; so many are kept at most in
    // each cache, which starts anew past them, for a game that writes ever new ones.
    keep: function(cache, key, canvas) {
      if (++cache.count > 512) {
        cache.canvases = {};
        cache.count = 1;
      }
      cache.canvases[key] = canvas;
      return canvas;
    },

    // What the layout needs from the font's file, read once: its units to the
    // em, ascender and descender, the glyph of each Latin-1 character (from
    // the Windows Unicode map), and its kerning pairs (the old kern table,
    // the one FreeType gives SDL_ttf), by left glyph * 65536 + right glyph.
    fontFile: function(name) {
      var known = ZozerozText.files[name];
      if (known) return known;
      var bytes = FS.readFile(name);
      var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      var u16 = function(at) { return view.getUint16(at); };
      var tables = {};
      for (var i = 0, count = u16(4); i < count; i++) {
        var at = 12 + 16 * i;
        tables[String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3])] = view.getUint32(at + 8);
      }
      known = {
        unitsPerEm: u16(tables['head'] + 18),
        ascender: view.getInt16(tables['hhea'] + 4),
        descender: view.getInt16(tables['hhea'] + 6),
        glyphs: new Uint16Array(256),
        kerns: new Map(),
      };
      var cmap = tables['cmap'];
      for (var i = 0, count = cmap === undefined ? 0 : u16(cmap + 2); i < count; i++) {
        var record = cmap + 4 + 8 * i, sub = cmap + view.getUint32(record + 4);
        if (u16(record) !== 3 || u16(record + 2) !== 1 || u16(sub) !== 4) continue;
        var segments = u16(sub + 6) / 2;
        var ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
        for (var code = 0; code < 256; code++) {
          for (var s = 0; s < segments; s++) {
            if (code > u16(ends + 2 * s)) continue;
            var first = u16(starts + 2 * s);
            if (code < first) break;
            var glyph = code, offset = u16(offsets + 2 * s);
            if (offset !== 0) glyph = u16(offsets + 2 * s + offset + 2 * (code - first));
            if (glyph !== 0) known.glyphs[code] = (glyph + u16(deltas + 2 * s)) & 0xffff;
            break;
          }
        }
        break;
      }
      var kern = tables['kern'];
      if (kern !== undefined && u16(kern) === 0) {
        for (var i = 0, count = u16(kern + 2), sub = kern + 4; i < count; i++, sub += u16(sub + 2)) {
          // Format 0, horizontal kerning (an override or not): a sorted list of pairs.
          if ((u16(sub + 4) & ~8) !== 1) continue;
          for (var p = 0, pairs = u16(sub + 6); p < pairs; p++) {
            var pair = sub + 14 + 6 * p;
            known.kerns.set(u16(pair) * 65536 + u16(pair + 2), view.getInt16(pair + 4));
          }
        }
      }
      ZozerozText.files[name] = known;
      return known;
    },

    // The font's ascent and descent at its size, rounded up as FreeType does.
    fontMetrics: function(fontData) {
      var key = fontData.name + '@' + fontData.size;
      var known = ZozerozText.metrics[key];
      if (known) return known;
      var file = ZozerozText.fontFile(fontData.name);
      known = {
        ascent: Math.ceil(file.ascender * fontData.size / file.unitsPerEm),
        descent: Math.ceil(file.descender * fontData.size / file.unitsPerEm),
      };
      ZozerozText.metrics[key] = known;
      return known;
    },

    // The kerning between two characters in whole pixels, as FreeType's
    // default mode gives it: scaled to 26.6 fixed point (and scaled down
    // below 25 pixels to the em, where rounding would make it too large),
    // then rounded to the pixel grid.
    kerning: function(fontData, left, right) {
      var file = ZozerozText.fontFile(fontData.name);
      var l = file.glyphs[left & 0xff], r = file.glyphs[right & 0xff];
      var units = l && r ? file.kerns.get(l * 65536 + r) : undefined;
      if (!units) return 0;
      var rounded = function(x) { return Math.sign(x) * Math.round(Math.abs(x)); };
      var scaled = rounded(units * fontData.size * 64 / file.unitsPerEm);
      if (fontData.size < 25) scaled = rounded(scaled * fontData.size / 25);
      return Math.floor((scaled + 32) / 64);
    },

    // The string in white, whole pixels only, on a canvas of its own.
    mask: function(fontData, text) {
      var key = fontData.name + '@' + fontData.size + ':' + text;
      var known = ZozerozText.masks.canvases[key];
      if (known) return known;
      var metrics = ZozerozText.fontMetrics(fontData);
      var canvas = document.createElement('canvas');
      var ctx = canvas.getContext('2d', { willReadFrequently: true });
      var font = SDL.makeFontString(fontData.size, fontData.name);
      ctx.font = font;
      var advances = [], width = 0;
      for (var i = 0; i < text.length; i++) {
        if (i > 0) width += ZozerozText.kerning(fontData, text.charCodeAt(i - 1), text.charCodeAt(i));
        advances.push(width);
        width += Math.round(ctx.measureText(text[i]).width);
      }
      canvas.width = Math.max(width, 1);
      canvas.height = metrics.ascent - metrics.descent + 1;
      ctx.font = font;
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = '#fff';
      for (var i = 0; i < text.length; i++) ctx.fillText(text[i], advances[i], metrics.ascent);
      var image = ctx.getImageData(0, 0, canvas.width, canvas.height);
      var pixels = image.data;
      for (var p = 3; p < pixels.length; p += 4) {
        var on = pixels[p] >= 128;
        pixels[p - 3] = pixels[p - 2] = pixels[p - 1] = 255;
        pixels[p] = on ? 255 : 0;
      }
      ctx.putImageData(image, 0, 0);
      return ZozerozText.keep(ZozerozText.masks, key, canvas);
    },

    // The string in a colour, kept.
    coloured: function(fontData, text, r, g, b) {
      var key = r + ',' + g + ',' + b + ':' + fontData.name + '@' + fontData.size + ':' + text;
      var known = ZozerozText.colouredTexts.canvases[key];
      if (known) return known;
      var mask = ZozerozText.mask(fontData, text);
      var canvas = document.createElement('canvas');
      canvas.width = mask.width;
      canvas.height = mask.height;
      var ctx = canvas.getContext('2d');
      ctx.drawImage(mask, 0, 0);
      ctx.globalCompositeOperation = 'source-in';
      ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      ctx.fillRect(0, 0, mask.width, mask.height);
      return ZozerozText.keep(ZozerozText.colouredTexts, key, canvas);
    },
  },

  TTF_RenderText_Solid__deps: ['$ZozerozText', '$zozerozOwnCanvas'],
  TTF_RenderText_Solid: function(font, text, color) {
    // Latin-1, a byte a character, as SDL_ttf reads a text it renders.
    var string = '';
    for (var at = text; HEAPU8[at]; ++at) string += String.fromCharCode(HEAPU8[at]);
    var canvas = ZozerozText.coloured(SDL.fonts[font], string || ' ', HEAPU8[color], HEAPU8[color + 1], HEAPU8[color + 2]);
    // A hardware surface has no pixels in the heap to fill; its canvas is the kept text's.
    var surf = SDL.makeSurface(canvas.width, canvas.height, 1, false, 'text');
    zozerozOwnCanvas(SDL.surfaces[surf], canvas, canvas.getContext('2d'));
    return surf;
  },
});
