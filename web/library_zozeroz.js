// Where the browser's SDL 1.2 (emscripten's, in JavaScript) differs from the
// desktop's, each entry replaces one of its functions so that the game draws
// and sounds the same, or gives the surfaces kept in the program's memory
// (web/Surfaces.cpp) what only the page has: the canvas, the pictures the
// browser decoded and the font's drawing. The game's own sources stay as
// they are.
mergeInto(LibraryManager.library, {
  // The screen's side on the page (web/Surfaces.cpp keeps the surfaces in
  // memory): the canvas at the screen's size, listened to as emscripten's SDL
  // listens to it. Its context is opaque, as a window is: the browser then
  // neither keeps nor blends an alpha channel that nothing shows. It is low
  // latency too, as a game's window is: each frame, put whole, goes to the
  // screen as it is put rather than through a copy the page's compositor
  // makes, which costs the browser a quarter of its work a frame here.
  $ZozerozScreen: { ctx: null, image: null },
  zozerozOpenCanvas__deps: ['$ZozerozScreen', '$Browser'],
  zozerozOpenCanvas: function(width, height) {
    var canvas = Module['canvas'];
    if (!ZozerozScreen.ctx) {
      ['touchstart', 'touchend', 'touchmove', 'mousedown', 'mouseup', 'mousemove', 'DOMMouseScroll', 'mousewheel', 'wheel', 'mouseout'].forEach(function(event) {
        canvas.addEventListener(event, SDL.receiveEvent, true);
      });
      ZozerozScreen.ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    }
    Browser.setCanvasSize(width, height);
  },

  // A flip: the finished frame into the canvas in one call, from the
  // program's memory as it stands (the view is made again only when the
  // memory grows or the frame moves), and the pass counted for the page and
  // its tests.
  zozerozShowFrame__deps: ['$ZozerozScreen'],
  zozerozShowFrame: function(pixels, width, height) {
    var image = ZozerozScreen.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      ZozerozScreen.image = image;
    }
    ZozerozScreen.ctx.putImageData(image, 0, 0);
    Module['zozerozPasses'] = (Module['zozerozPasses'] || 0) + 1;
  },

  // What went wrong, for SDL_GetError (and IMG_GetError, TTF_GetError).
  $zozerozError: function(text) {
    if (SDL.errorMessage) _free(SDL.errorMessage);
    SDL.errorMessage = allocateUTF8(text);
  },
  zozerozSetError__deps: ['$zozerozError'],
  zozerozSetError: function(message) {
    zozerozError(UTF8ToString(message));
  },

  // A picture from the page's files, decoded by the browser as they were
  // loaded, its pixels copied into a surface of the screen's layout.
  IMG_Load__deps: ['$PATH_FS', '$zozerozError'],
  IMG_Load: function(filename) {
    var path = PATH_FS.resolve(UTF8ToString(filename));
    var picture = Module['preloadedImages'] && Module['preloadedImages'][path];
    if (!picture) {
      zozerozError('no picture ' + path + ' among the page\'s files');
      return 0;
    }
    var surf = _zozerozCanvasSurface(picture.width, picture.height);
    if (!surf) return 0;
    var pixels = picture.getContext('2d').getImageData(0, 0, picture.width, picture.height).data;
    HEAPU8.set(pixels, {{{ makeGetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'void*') }}});
    return surf;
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
  // once and kept as a mask, and kept again in each colour it is drawn in.
  $ZozerozText: {
    files: {},
    metrics: {},
    masks: { kept: {}, count: 0 },
    colouredTexts: { kept: {}, count: 0 },

    // A text's pixels kept under its key. Pass after pass the game writes
    // the same few texts in the few colours of its pulse; so many are kept at
    // most in each cache, which starts anew past them, for a game that writes
    // ever new ones.
    keep: function(cache, key, text) {
      if (++cache.count > 512) {
        cache.kept = {};
        cache.count = 1;
      }
      cache.kept[key] = text;
      return text;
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

    // The string's pixels, whole pixels only: 1 where it is drawn, 0 around it.
    mask: function(fontData, text) {
      var key = fontData.name + '@' + fontData.size + ':' + text;
      var known = ZozerozText.masks.kept[key];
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
      var pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      var on = new Uint8Array(canvas.width * canvas.height);
      for (var p = 0; p < on.length; p++) on[p] = pixels[4 * p + 3] >= 128 ? 1 : 0;
      return ZozerozText.keep(ZozerozText.masks, key, { width: canvas.width, height: canvas.height, on: on });
    },

    // The string's pixels in a colour, laid out as the screen's, on a key
    // that is the colour's opposite, kept.
    coloured: function(fontData, text, r, g, b) {
      var key = r + ',' + g + ',' + b + ':' + fontData.name + '@' + fontData.size + ':' + text;
      var known = ZozerozText.colouredTexts.kept[key];
      if (known) return known;
      var mask = ZozerozText.mask(fontData, text);
      var colour = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0, around = (colour ^ 0x00ffffff) >>> 0;
      var pixels = new Uint32Array(mask.on.length);
      for (var p = 0; p < pixels.length; p++) pixels[p] = mask.on[p] ? colour : around;
      return ZozerozText.keep(ZozerozText.colouredTexts, key,
                              { width: mask.width, height: mask.height, pixels: pixels, key: around });
    },
  },

  // Latin-1, a byte a character, as SDL_ttf reads a text it renders.
  $zozerozLatin1: function(text) {
    var string = '';
    for (var at = text; HEAPU8[at]; ++at) string += String.fromCharCode(HEAPU8[at]);
    return string;
  },

  TTF_RenderText_Solid__deps: ['$ZozerozText', '$zozerozLatin1'],
  TTF_RenderText_Solid: function(font, text, color) {
    var rendered = ZozerozText.coloured(SDL.fonts[font], zozerozLatin1(text) || ' ', HEAPU8[color], HEAPU8[color + 1], HEAPU8[color + 2]);
    var surf = _zozerozCanvasSurface(rendered.width, rendered.height);
    if (!surf) return 0;
    HEAPU32.set(rendered.pixels, {{{ makeGetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'void*') }}} >> 2);
    _SDL_SetColorKey(surf, 0x20000, rendered.key);
    return surf;
  },

  // A text's size as it is drawn, from its laid-out pixels, where
  // emscripten's own guesses at the whole string's width.
  TTF_SizeText__deps: ['$ZozerozText', '$zozerozLatin1'],
  TTF_SizeText: function(font, text, w, h) {
    var string = zozerozLatin1(text);
    var mask = ZozerozText.mask(SDL.fonts[font], string || ' ');
    if (w) {{{ makeSetValue('w', 0, 'string ? mask.width : 0', 'i32') }}};
    if (h) {{{ makeSetValue('h', 0, 'mask.height', 'i32') }}};
    return 0;
  },

  // The board's requests (app/BoardLinkPage.cpp), carried by the page's
  // fetch to its own origin, which is all the page's policy lets it reach.
  // Each is kept by its handle until the game forgets it, with what came of
  // it so far: nothing here ever waits, the game looks once a frame. A
  // request gets connectSeconds for its answer's headers and `seconds` in
  // all; its answer is read as it comes, counted, and dropped the moment it
  // passes its limit, never held whole. A POST goes gzip-compressed where
  // the browser compresses, as the board reads it.
  $ZozerozFetches: {
    kept: {},
    next: 1,
    // Why a request failed, as the game names it.
    noAnswer: 1,
    tooSlow: 2,
    tooLarge: 3,

    // The request's end: answered with its status and body, or failed, its
    // deadlines let go and, where it is still on its way, stopped.
    end: function(fetching, state, problem) {
      if (fetching.state !== 0) return;
      fetching.state = state;
      fetching.problem = problem;
      clearTimeout(fetching.connectTimer);
      clearTimeout(fetching.wholeTimer);
      if (state === 2) fetching.controller.abort();
    },

    // The body as it is sent: gzip-compressed where the browser can.
    sent: function(bytes) {
      if (typeof CompressionStream !== 'function') return Promise.resolve({ body: bytes, headers: {} });
      var compressed = new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip'));
      return new Response(compressed).arrayBuffer().then(function(body) {
        return { body: body, headers: { 'Content-Encoding': 'gzip' } };
      });
    },

    // The answer's body, read as it comes, as long as it stays in its limit.
    read: function(fetching, response, limit) {
      // A length said beforehand is the body's own where it comes uncompressed.
      var declared = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length'));
      if (declared > limit) return ZozerozFetches.end(fetching, 2, ZozerozFetches.tooLarge);
      var reader = response.body && response.body.getReader(), chunks = [], length = 0;
      var more = function() {
        // An answer with no body at all (a 204) is answered as empty.
        return (reader ? reader.read() : Promise.resolve({ done: true })).then(function(got) {
          if (fetching.state !== 0) return;
          if (got.done) {
            var body = new Uint8Array(length);
            for (var i = 0, at = 0; i < chunks.length; at += chunks[i].length, i++) body.set(chunks[i], at);
            fetching.status = response.status;
            fetching.body = body;
            return ZozerozFetches.end(fetching, 1, 0);
          }
          length += got.value.length;
          if (length > limit) return ZozerozFetches.end(fetching, 2, ZozerozFetches.tooLarge);
          chunks.push(got.value);
          return more();
        });
      };
      return more();
    },
  },

  zozerozFetchStart__deps: ['$ZozerozFetches'],
  zozerozFetchStart: function(path, post, body, bodyLength, limit, seconds, connectSeconds) {
    var handle = ZozerozFetches.next++;
    var fetching = { state: 0, status: 0, problem: 0, body: null, controller: new AbortController() };
    ZozerozFetches.kept[handle] = fetching;
    var url = null;
    try { url = new URL(UTF8ToString(path), location.origin); } catch (e) {}
    if (!url || url.origin !== location.origin) {
      ZozerozFetches.end(fetching, 2, ZozerozFetches.noAnswer);
      return handle;
    }
    // Held as it is when asked: the game's memory moves on.
    var bytes = post ? HEAPU8.slice(body, body + bodyLength) : null;
    var slow = function() { ZozerozFetches.end(fetching, 2, ZozerozFetches.tooSlow); };
    fetching.connectTimer = setTimeout(slow, connectSeconds * 1000);
    fetching.wholeTimer = setTimeout(slow, seconds * 1000);
    (post ? ZozerozFetches.sent(bytes) : Promise.resolve(null)).then(function(sent) {
      if (fetching.state !== 0) return;
      var options = { signal: fetching.controller.signal, credentials: 'same-origin', redirect: 'error', cache: 'no-store' };
      if (sent) {
        options.method = 'POST';
        options.body = sent.body;
        options.headers = Object.assign({ 'Content-Type': 'application/octet-stream' }, sent.headers);
      }
      return fetch(url.href, options).then(function(response) {
        if (fetching.state !== 0) return;
        clearTimeout(fetching.connectTimer);
        return ZozerozFetches.read(fetching, response, limit);
      });
    }).catch(function() {
      ZozerozFetches.end(fetching, 2, ZozerozFetches.noAnswer);
    });
    return handle;
  },

  // 0 while on its way, 1 answered, 2 failed (a handle forgotten, failed).
  zozerozFetchState__deps: ['$ZozerozFetches'],
  zozerozFetchState: function(handle) {
    var fetching = ZozerozFetches.kept[handle];
    return fetching ? fetching.state : 2;
  },

  zozerozFetchStatus__deps: ['$ZozerozFetches'],
  zozerozFetchStatus: function(handle) {
    var fetching = ZozerozFetches.kept[handle];
    return fetching ? fetching.status : 0;
  },

  zozerozFetchLength__deps: ['$ZozerozFetches'],
  zozerozFetchLength: function(handle) {
    var fetching = ZozerozFetches.kept[handle];
    return fetching && fetching.body ? fetching.body.length : 0;
  },

  zozerozFetchProblem__deps: ['$ZozerozFetches'],
  zozerozFetchProblem: function(handle) {
    var fetching = ZozerozFetches.kept[handle];
    return fetching ? fetching.problem : ZozerozFetches.noAnswer;
  },

  zozerozFetchCopy__deps: ['$ZozerozFetches'],
  zozerozFetchCopy: function(handle, into) {
    var fetching = ZozerozFetches.kept[handle];
    if (fetching && fetching.body) HEAPU8.set(fetching.body, into);
  },

  zozerozFetchForget__deps: ['$ZozerozFetches'],
  zozerozFetchForget: function(handle) {
    var fetching = ZozerozFetches.kept[handle];
    if (!fetching) return;
    ZozerozFetches.end(fetching, 2, ZozerozFetches.noAnswer);
    delete ZozerozFetches.kept[handle];
  },

  // The page's origin where the page found a board answering on it before
  // the game began (shell.js), written whole with its NUL or not at all.
  zozerozPageBoard: function(into, size) {
    var origin = Module['zozerozBoard'];
    if (!origin || lengthBytesUTF8(origin) + 1 > size) return 0;
    stringToUTF8(origin, into, size);
    return 1;
  },
});
