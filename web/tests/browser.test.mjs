// The browser build in Debian's Chromium, headless, served from 127.0.0.1 as
// any static server would serve it. The game is read from its own canvas and
// held against the desktop's frames and the game's own pictures.
//     ZOZEROZ_WEB=build-web node --test web/tests
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { boardOrigin, serve } from '../serve.mjs';
import { accessibilityViolations, layoutShift, recordLayoutShifts } from './checkers.mjs';
import { boardBinary, makereplays, playerReplays, startBoard, tempFolder, upload } from '../../board/tests/board.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = resolve(root, process.env.ZOZEROZ_WEB || 'build-web');

let server, browser, address;

before(async () => {
  server = await serve(web, 0, { '/ref/': root });
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Counts the sounds the page really starts: the audio elements it plays,
// by the address of each, and the size of the file behind each address the
// page made (the mixer makes a sound's element from its file's bytes).
function countSounds() {
  window.zozerozSoundsStarted = [];
  window.zozerozMadeSizes = {};
  const make = URL.createObjectURL;
  URL.createObjectURL = function(blob) {
    const address = make.call(URL, blob);
    window.zozerozMadeSizes[address] = blob.size;
    return address;
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function() {
    window.zozerozSoundsStarted.push(this.src);
    return play.apply(this);
  };
}

// The one failed load a page no board serves shows: its question whether a board does.
const noBoardHere = (message, at) => message.location().url === new URL('/health', at).href && /404/.test(message.text());

// Opens the page (the test's server's, or the one at `at`), plays past its
// cover, and waits for the first frames; what the page asks of its origin
// besides its files is noted in `asked`, by path.
// `beforeMain` runs in the page with the game's Module once its files are in;
// `onCover` is how long the player leaves the page on its cover, in ms.
async function openGame({ beforeMain, init, onCover = 0, at = address } = {}) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  const problems = [], asked = [];
  page.on('console', (message) => {
    if (message.type() === 'error' && !noBoardHere(message, at)) problems.push(message.text());
  });
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.protocol !== 'blob:' && url.origin === new URL(at).origin && !/(\.[a-z0-9]+|\/)$/.test(url.pathname)) asked.push(url.pathname);
  });
  page.on('pageerror', (error) => problems.push(error.message));
  await page.addInitScript(countSounds);
  if (init) await page.addInitScript(init);
  if (beforeMain) await page.addInitScript(`window.zozerozBeforeMain = ${beforeMain}`);
  const opened = performance.now();
  await page.goto(at);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  if (onCover) {
    await page.waitForTimeout(onCover);
    assert.equal(await page.isHidden('#ended'), true, 'the page still waits on its cover');
  }
  await page.click('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  return { page, problems, asked, firstFrames: performance.now() - opened };
}

const passes = (page) => page.evaluate(() => Module.zozerozPasses || 0);
const state = (page) => page.evaluate(() => Module._zozerozState());

// Waits until the game has run so many passes more.
async function runPasses(page, count) {
  const now = await passes(page);
  await page.waitForFunction((until) => Module.zozerozPasses >= until, now + count, { timeout: 120000 });
}

// Runs in the page: the canvas (or, given `shown`, a screenshot of what the
// browser shows of it) and the given pictures as RGBA arrays, and what
// `measure` makes of them.
async function inPage(page, pictures, measure, argument, shown) {
  return page.evaluate(async ({ pictures, measure, argument, shown }) => {
    const read = (source, width, height) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(source, 0, 0);
      return ctx.getImageData(0, 0, width, height).data;
    };
    const loaded = {};
    for (const name of pictures) {
      const bitmap = await createImageBitmap(await (await fetch('/ref/' + name)).blob());
      loaded[name] = { width: bitmap.width, data: read(bitmap, bitmap.width, bitmap.height) };
    }
    const game = document.getElementById('canvas');
    const screen = shown
      ? read(await createImageBitmap(await (await fetch('data:image/png;base64,' + shown)).blob()), 840, 840)
      : game.getContext('2d').getImageData(0, 0, 840, 840).data;
    return new Function('screen', 'pictures', 'argument', measure)(screen, loaded, argument);
  }, { pictures, measure, argument, shown: shown && shown.toString('base64') });
}

// The text rows and ends of each title line, on a screen and on the title
// picture under it: red to orange pixels that the picture does not have.
// The last is the line of keys to the game's other screens.
const titleLines = [5, 85, 125, 165, 205, 245, 275, 315, 355, 395, 600, 770];
const textExtents = `
  (function(frame, picture, lines) {
    return lines.map((y) => {
      let top = 999, bottom = -1, left = 999, right = -1;
      for (let row = y + 5; row < y + 42; ++row)
        for (let x = 0; x < 840; ++x) {
          const i = 4 * (row * 840 + x);
          const text = frame[i] === 255 && frame[i + 2] === 0 &&
            (frame[i] !== picture[i] || frame[i + 1] !== picture[i + 1] || frame[i + 2] !== picture[i + 2]);
          if (!text) continue;
          top = Math.min(top, row); bottom = Math.max(bottom, row);
          left = Math.min(left, x); right = Math.max(right, x);
        }
      return { y, top, bottom, left, right };
    });
  })`;

// The share of the ship's opaque pixels, heading up, that the screen shows
// with its corner at (sx, sy).
const shipMatch = `
  (function(screen, sheet, sx, sy) {
    let opaque = 0, matching = 0;
    for (let y = 0; y < 26; ++y)
      for (let x = 0; x < 26; ++x) {
        const s = 4 * (y * sheet.width + x);
        if (sheet.data[s] === 0 && sheet.data[s + 1] === 255 && sheet.data[s + 2] === 255) continue;
        const i = 4 * ((sy + y) * 840 + sx + x);
        ++opaque;
        matching += screen[i] === sheet.data[s] && screen[i + 1] === sheet.data[s + 1] && screen[i + 2] === sheet.data[s + 2];
      }
    return matching / opaque;
  })`;
const shipAt = `
  const [sx, sy] = argument;
  return (${shipMatch})(screen, pictures['images/sprtsheet.png'], sx, sy);`;
// The highest row where the whole ship shows in the playfield's middle column, or -1.
const findShip = `
  const match = ${shipMatch};
  for (let sy = 0; sy <= 814; ++sy)
    if (match(screen, pictures['images/sprtsheet.png'], 420, sy) === 1) return sy;
  return -1;`;

// Where the title's line of keys to the game's other screens is drawn.
const keyLine = { top: 770, bottom: 816 };

// The screen's texts as a mask: the red to orange pixels that a text's colour
// pulses through (red, with a green share of up to 150), so that the same
// texts make the same mask whatever the pulse.
const textMask = `
  (function(screen) {
    const mask = new Uint8Array(840 * 840);
    for (let p = 0; p < mask.length; ++p)
      mask[p] = screen[4 * p] === 255 && screen[4 * p + 2] === 0 && screen[4 * p + 1] <= 150;
    return mask;
  })`;

// Keeps the texts on the screen now under a name, in the page.
const keepTexts = (page, name) => inPage(page, [], `
  window.zozerozTexts = window.zozerozTexts || {};
  window.zozerozTexts[argument] = (${textMask})(screen);`, name);

// How many pixels of the screen's texts differ from those kept under the name.
const textsChanged = (page, name) => inPage(page, [], `
  const kept = window.zozerozTexts[argument], now = (${textMask})(screen);
  let changed = 0;
  for (let p = 0; p < now.length; ++p) changed += kept[p] !== now[p];
  return changed;`, name);

// Waits until the run in play has ended and the title that follows has drawn its frames.
async function titleBack(page) {
  await page.waitForFunction(() => (Module._zozerozState() & 1) === 0, null, { timeout: 30000 });
  await runPasses(page, 30);
}

// Presses Enter on the title and waits until the mission runs.
async function beginMission(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
}

test('the game in a real Chromium', async (t) => {
  const { page, problems, firstFrames } = await openGame();
  t.diagnostic(`first title frames ${firstFrames} ms after opening the page`);

  await t.test('the page loads with no error and runs at 45 to 70 passes a second', async () => {
    const before = await passes(page);
    await page.waitForTimeout(3000);
    const rate = ((await passes(page)) - before) / 3;
    t.diagnostic(`${rate.toFixed(1)} passes a second on the title`);
    assert.ok(rate >= 45 && rate <= 70, `${rate} passes a second`);
    assert.deepEqual(problems, []);
  });

  await t.test('the title is the desktop\'s frame: its pictures to the pixel, its texts on the same rows', async () => {
    const result = await inPage(page, ['docs/title.png', 'images/titlescreen.png'], `
      const desktop = pictures['docs/title.png'].data;
      let differing = 0;
      for (let y = 0; y < 840; ++y) {
        if (y < 440 || (y >= 595 && y < 650) || (y >= argument.keyLine.top && y <= argument.keyLine.bottom)) continue;
        for (let x = 0; x < 840; ++x) {
          const i = 4 * (y * 840 + x);
          differing += screen[i] !== desktop[i] || screen[i + 1] !== desktop[i + 1] || screen[i + 2] !== desktop[i + 2];
        }
      }
      const extents = ${textExtents};
      const picture = pictures['images/titlescreen.png'].data;
      return { differing, browser: extents(screen, picture, argument.lines), desktop: extents(desktop, picture, argument.lines) };`,
      { lines: titleLines, keyLine });
    assert.equal(result.differing, 0, 'pixels of the title picture that differ where there is no text');
    for (let i = 0; i < titleLines.length; ++i) {
      const b = result.browser[i], d = result.desktop[i];
      assert.ok(Math.abs(b.top - d.top) <= 1 && Math.abs(b.bottom - d.bottom) <= 1,
                `line at ${b.y}: rows ${b.top}-${b.bottom}, desktop ${d.top}-${d.bottom}`);
      assert.ok(Math.abs(b.left - d.left) <= 2 && Math.abs(b.right - d.right) <= 2,
                `line at ${b.y}: ends ${b.left}-${b.right}, desktop ${d.left}-${d.right}`);
    }
  });

  await t.test('the title\'s line of keys is drawn under its last line, in its place and centred', async () => {
    const line = await inPage(page, ['images/titlescreen.png'], `
      const picture = pictures['images/titlescreen.png'].data;
      let top = 999, bottom = -1, left = 999, right = -1;
      for (let y = 700; y < 840; ++y)
        for (let x = 0; x < 840; ++x) {
          const i = 4 * (y * 840 + x);
          const text = screen[i] === 255 && screen[i + 2] === 0 && screen[i + 1] <= 150 &&
            (screen[i] !== picture[i] || screen[i + 1] !== picture[i + 1] || screen[i + 2] !== picture[i + 2]);
          if (!text) continue;
          top = Math.min(top, y); bottom = Math.max(bottom, y);
          left = Math.min(left, x); right = Math.max(right, x);
        }
      return { top, bottom, left, right };`);
    const where = JSON.stringify(line);
    assert.ok(line.top >= keyLine.top && line.bottom <= keyLine.bottom && line.bottom - line.top >= 10, `rows of the line: ${where}`);
    assert.ok(line.right - line.left >= 400, `a line of four keys and their screens: ${where}`);
    assert.ok(Math.abs(line.left + line.right - 839) <= 4, `centred: ${where}`);
  });

  await t.test('each of the title\'s keys opens its screen, and Escape there brings back the title', async () => {
    await keepTexts(page, 'title');
    for (const key of ['d', 'r', 'w', 'o']) {
      await page.keyboard.press(key);
      await runPasses(page, 30);
      const opened = await textsChanged(page, 'title');
      assert.ok(opened > 300, `${key}: ${opened} pixels of text changed from the title's`);
      await page.keyboard.press('Escape');
      await runPasses(page, 30);
      assert.equal(await textsChanged(page, 'title'), 0, `${key}, then Escape: pixels of text that differ from the title's`);
      assert.equal(await page.isHidden('#ended'), true, `${key}, then Escape: the game goes on`);
    }
  });

  // The page sizes the game to the tab, so a window's scale would change
  // nothing: the options end with the player's name for the board, which Up
  // from the first reaches.
  await t.test('the options screen offers no scale: its last line is the player\'s name, chosen by Up from the first', async () => {
    await page.keyboard.press('o');
    await runPasses(page, 30);
    await page.keyboard.press('ArrowUp');
    await runPasses(page, 30);
    const lines = Array.from({ length: 17 }, (_, i) => 60 + 41 * i);
    const rows = await inPage(page, ['images/titlescreen.png'],
      `return (${textExtents})(screen, pictures['images/titlescreen.png'].data, argument);`, lines);
    await page.keyboard.press('Escape');
    await runPasses(page, 30);
    for (const row of rows.slice(0, 16)) assert.ok(row.bottom >= 0, `a line at ${row.y}`);
    assert.equal(rows[16].bottom, -1, `no line under the name's: ${JSON.stringify(rows[16])}`);
    assert.ok(rows[15].left < 50, `the name's line is chosen, its mark before the names: ${JSON.stringify(rows[15])}`);
  });

  await page.keyboard.press('Enter');
  await runPasses(page, 30);

  // On the canvas and on the screen: the canvas hands each frame to the
  // screen straight, as it is put.
  await t.test('no cyan anywhere, and the HUD frame is its picture, on the canvas and as the browser shows it', async () => {
    for (const shown of [undefined, await page.locator('#canvas').screenshot()]) {
      const result = await inPage(page, ['images/gui.png'], `
        const gui = pictures['images/gui.png'].data;
        let cyan = 0, differing = 0;
        // Where the bars and the tow indicator are drawn over the frame.
        const drawnOver = (x, y) => (y >= 799 && y < 818 && x >= 319 && x <= 521) || (y >= 764 && y < 784 && x >= 361 && x < 480);
        for (let y = 0; y < 840; ++y)
          for (let x = 0; x < 840; ++x) {
            const i = 4 * (y * 840 + x);
            cyan += screen[i] === 0 && screen[i + 1] === 255 && screen[i + 2] === 255;
            const keyed = gui[i] === 0 && gui[i + 1] === 255 && gui[i + 2] === 255;
            if (keyed || drawnOver(x, y)) continue;
            differing += screen[i] !== gui[i] || screen[i + 1] !== gui[i + 1] || screen[i + 2] !== gui[i + 2];
          }
        return { cyan, differing };`, undefined, shown);
      const where = shown ? 'shown' : 'on the canvas';
      assert.equal(result.cyan, 0, `cyan pixels ${where}`);
      assert.equal(result.differing, 0, `HUD frame pixels ${where} that differ from its picture`);
    }
  });

  await t.test('the ship is where it starts, and a held Up moves it up the screen', async () => {
    assert.equal(await inPage(page, ['images/sprtsheet.png'], shipAt, [420, 420]), 1, 'the ship at (420, 420)');
    await page.keyboard.down('ArrowUp');
    await runPasses(page, 100);
    await page.keyboard.up('ArrowUp');
    const y = await inPage(page, ['images/sprtsheet.png'], findShip);
    assert.ok(y >= 0 && y < 410, `the ship's top at ${y}`);
  });

  await t.test('P freezes everything but the pause text, and P again lets the game go on', async () => {
    await page.keyboard.press('p');
    await runPasses(page, 5);
    assert.equal((await state(page)) & 2, 2, 'paused');
    await page.evaluate(() => {
      window.zozerozFrozen = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 840, 840).data;
    });
    await runPasses(page, 60);
    const moved = await inPage(page, [], `
      const frozen = window.zozerozFrozen;
      let moved = 0;
      for (let y = 0; y < 840; ++y)
        for (let x = 0; x < 840; ++x) {
          if (y > 380 && y < 460 && x > 250 && x < 590) continue;
          const i = 4 * (y * 840 + x);
          moved += screen[i] !== frozen[i] || screen[i + 1] !== frozen[i + 1] || screen[i + 2] !== frozen[i + 2];
        }
      return moved;`);
    assert.equal(moved, 0, 'pixels that moved outside the pause text');
    await page.keyboard.press('p');
    await runPasses(page, 60);
    const after = await inPage(page, [], `
      const frozen = window.zozerozFrozen;
      let moved = 0;
      for (let i = 0; i < screen.length; i += 4) moved += screen[i] !== frozen[i] || screen[i + 1] !== frozen[i + 1];
      return moved;`);
    assert.ok(after > 1000, 'the ship flies on, and the backdrop with it');
  });

  await t.test('hitting a wall plays the bump sound', async () => {
    await page.evaluate(() => { window.zozerozSoundsStarted.length = 0; });
    // Up again, all the way to the top wall.
    await page.keyboard.down('ArrowUp');
    // The sounds' files differ in size: the bump's is the one of its size.
    await page.waitForFunction(() => window.zozerozSoundsStarted.some((address) =>
      window.zozerozMadeSizes[address] === FS.stat('/sounds/bump.wav').size), null, { timeout: 60000 });
    await page.keyboard.up('ArrowUp');
  });

  await t.test('Escape ends the run and brings back the title; Escape there ends the game, and the page offers another', async () => {
    await page.keyboard.press('Escape');
    await titleBack(page);
    assert.equal(await textsChanged(page, 'title'), 0, 'pixels of text that differ from the title\'s');
    assert.equal(await page.isHidden('#ended'), true, 'the game goes on');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
    assert.match(await page.textContent('#ended'), /The game has ended\.[^]*Play again/);
    assert.deepEqual(problems, []);
  });
  await page.close();
});

// The runtime's own timers fire while the page waits for the player (the
// sounds' loading gives up on a silent browser after ten seconds): the page
// waits on however long the player takes.
test('a page left on its cover for 15 s plays once the player comes: the title, then a mission', async () => {
  const { page, problems } = await openGame({ onCover: 15000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
  assert.deepEqual(problems, []);
  await page.close();
});

test('a missing picture does not stop the game', async () => {
  const { page, problems } = await openGame({ beforeMain: "(module) => module.FS.unlink('images/earth.png')" });
  await page.keyboard.press('Enter');
  await runPasses(page, 120);
  assert.equal((await state(page)) & 1, 1, 'the mission runs');
  assert.deepEqual(problems, []);
  await page.close();
});

// The frame goes to the canvas straight from the program's memory, which
// moves when it grows (a replay loaded, a long run recorded).
test('the frames still reach the canvas after the program\'s memory has grown', async () => {
  const { page, problems } = await openGame();
  const grown = await page.evaluate(() => {
    const before = Module.HEAPU8.length;
    Module._malloc(64 << 20);
    return Module.HEAPU8.length - before;
  });
  assert.ok(grown >= 64 << 20, `the memory grew by ${grown} bytes`);
  await page.keyboard.press('Enter');
  await runPasses(page, 30);
  const differing = await inPage(page, ['images/gui.png'], `
    const gui = pictures['images/gui.png'].data;
    let differing = 0;
    // The frame's outer rows, which nothing else covers.
    for (let y = 0; y < 12; ++y)
      for (let x = 0; x < 840; ++x) {
        const i = 4 * (y * 840 + x);
        if (gui[i] === 0 && gui[i + 1] === 255 && gui[i + 2] === 255) continue;
        differing += screen[i] !== gui[i] || screen[i + 1] !== gui[i + 1] || screen[i + 2] !== gui[i + 2];
      }
    return differing;`);
  assert.equal(differing, 0, 'pixels of the HUD frame\'s top rows that the canvas does not show');
  assert.deepEqual(problems, []);
  await page.close();
});

// The title is the heaviest screen for the browser, with its eleven texts:
// slowed down, a pass takes longer than its frame, and a game that did not
// give the page its turn there would stop answering.
test('with the CPU slowed twenty times the passes go on and the keys act', async (t) => {
  const { page, problems } = await openGame();
  const cdp = await page.context().newCDPSession(page);
  // The page's own heartbeat, every 20 ms while the page has its turns.
  await page.evaluate(() => { window.zozerozBeats = 0; setInterval(() => window.zozerozBeats++, 20); });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 20 });
  const before = await passes(page);
  await page.waitForTimeout(3000);
  const advanced = (await passes(page)) - before;
  const beats = await page.evaluate(() => window.zozerozBeats);
  t.diagnostic(`${(advanced / 3).toFixed(1)} passes a second on the title with the CPU slowed, ${beats} heartbeats`);
  assert.ok(advanced > 0, 'passes advance');
  // The game gives the page its turn between passes: at this pace the page
  // has about one turn a pass, and a game that held on to the page would leave it none.
  assert.ok(2 * beats >= advanced, `the page answered ${beats} times in ${advanced} passes`);
  const pressed = performance.now();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
  t.diagnostic(`Enter took ${performance.now() - pressed} ms to start the mission`);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  assert.deepEqual(problems, []);
  await page.close();
});

// A browser's pad in the standard layout, as the Gamepad API shows one: the
// game takes it through the same mapping as the desktop's.
function fakePad() {
  const pad = {
    id: 'standard pad', index: 0, connected: true, mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  navigator.getGamepads = () => [pad];
  window.zozerozPad = (button, pressed) => {
    pad.buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
    pad.timestamp += 1;
  };
}

test('a pad in the browser\'s standard layout starts a mission and flies the ship', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  await page.addInitScript(fakePad);
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  await page.click('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10);
  await page.evaluate(() => window.zozerozPad(9, true));
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
  await page.evaluate(() => { window.zozerozPad(9, false); window.zozerozPad(12, true); });
  await runPasses(page, 120);
  await page.evaluate(() => window.zozerozPad(12, false));
  const y = await inPage(page, ['images/sprtsheet.png'], findShip);
  assert.ok(y >= 0 && y < 410, `the ship's top at ${y} after the d-pad's up`);
  await page.close();
});

// The canvas's box on the page, against the window and the page's header.
const canvasBox = (page) => page.evaluate(() => {
  const box = document.getElementById('canvas').getBoundingClientRect();
  return { top: box.top, left: box.left, bottom: box.bottom, right: box.right, header: document.querySelector('header').getBoundingClientRect().bottom,
           width: innerWidth, height: innerHeight };
});

test('the whole frame stays in the window at a laptop\'s and a phone\'s size, while playing too', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    const page = await browser.newPage({ viewport });
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10);
    await page.keyboard.press('Enter');
    await runPasses(page, 30);
    for (const size of [viewport, { width: viewport.height, height: viewport.width }]) {
      await page.setViewportSize(size);
      await runPasses(page, 5);
      const box = await canvasBox(page);
      const where = `${size.width} x ${size.height}: ${JSON.stringify(box)}`;
      assert.ok(box.top >= box.header && box.left >= 0, where);
      assert.ok(box.bottom <= box.height && box.right <= box.width, where);
      assert.ok(box.right - box.left >= Math.min(box.width, box.height - box.header) - 2, `as large as it fits, ${where}`);
    }
    await page.close();
  }
});

// The page's script answered a second late, as on a slow connection: the
// browser paints the page before the script fits the game to the window.
test('the page passes axe\'s checks on a phone and a desktop, and its cover holds still as the page loads', async () => {
  for (const options of [{ viewport: { width: 412, height: 823 }, hasTouch: true, isMobile: true },
                         { viewport: { width: 1350, height: 940 } }]) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.addInitScript(recordLayoutShifts);
    await page.route(/\/shell\.[0-9a-f]{8}\.js$/, (route) => setTimeout(() => route.continue(), 1000));
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes', null, { timeout: 60000 });
    const where = `at ${options.viewport.width} x ${options.viewport.height}`;
    assert.deepEqual(await accessibilityViolations(page), [], where);
    assert.ok(await layoutShift(page) < 0.1, `layout shift ${await layoutShift(page)} ${where}`);
    await context.close();
  }
});

// A phone: the cover asks for a tap and its buttons keep clear of where one
// lands, the header names the pad's buttons, and the pad plays a mission and
// ends it, and the game, each once the player has said yes.
test('on a touch screen a tap starts the game, and the pad\'s End ends a run and then the game', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  for (const [query, asked, controls] of [['?demo', 'Tap to watch the demo', /End stops the demo/],
                                          ['?replay=/ref/tests/replays/won-seed-4.zzr', 'Tap to watch the replay', /End stops the replay/],
                                          ['', 'Tap to play', /\u25ce energy field .* End leaves a run/]]) {
    await page.goto(address + query);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    assert.equal(await page.textContent('#cover-text'), asked);
    const header = await page.textContent('header .controls');
    assert.match(header, controls);
    assert.doesNotMatch(header, /Escape|Space|Enter/, 'the keyboard\'s keys');
  }
  const box = (selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
  const cover = await box('#cover');
  for (const button of ['#watch-demo', '#watch-file']) {
    const b = await box(button);
    assert.ok(b.top >= cover.top + cover.height * 2 / 3 && b.bottom <= cover.bottom,
              `${button} in the cover's lowest third: ${JSON.stringify(b)}, the cover ${JSON.stringify(cover)}`);
  }

  // A tap on the page above the game's screen.
  await page.touchscreen.tap(cover.left + cover.width / 2, cover.top / 2);
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  assert.equal(await page.isHidden('#cover'), true);
  await page.tap('#touchpad button[data-key="13"]');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });

  // Asked, the mission pauses; No lets it go on.
  await page.tap('#end-run');
  assert.equal(await page.textContent('#end-ask-text'), 'End this run?');
  await runPasses(page, 5);
  assert.equal((await state(page)) & 3, 3, 'the mission paused while the page asks');
  await page.tap('#end-no');
  await runPasses(page, 5);
  assert.equal(await page.isHidden('#end-ask'), true);
  assert.equal((await state(page)) & 3, 1, 'the mission goes on');

  // Yes: Escape, which ends the run; on the title, the game.
  await page.tap('#end-run');
  await page.tap('#end-yes');
  await titleBack(page);
  assert.equal(await page.isHidden('#ended'), true, 'the game goes on');
  await page.tap('#end-run');
  assert.equal(await page.textContent('#end-ask-text'), 'End the game?');
  await page.tap('#end-yes');
  await page.waitForSelector('#download:not([hidden])', { timeout: 30000 });
  assert.equal(await page.isHidden('#end-ask'), true);
  assert.deepEqual(problems, []);
  await context.close();
});

// The files under the browser's home folder, as the game wrote them.
const storedFiles = (page) => page.evaluate(() => {
  const files = {};
  const walk = (folder) => {
    let names;
    try { names = Module.FS.readdir(folder); } catch { return; }
    for (const name of names) {
      if (name === '.' || name === '..') continue;
      const path = folder + '/' + name;
      if (Module.FS.isDir(Module.FS.stat(path).mode)) walk(path);
      else files[path] = Array.from(Module.FS.readFile(path));
    }
  };
  walk('/home/web_user');
  return files;
});

const replayFolder = '/home/web_user/.local/share/zozeroz/replays';
const last = replayFolder + '/last.zzr';

// Whether the replay folder holds the file, written since the page started the game.
const keptSinceStart = (page, name) => page.evaluate((path) => {
  try { return Module.FS.stat(path).mtime.getTime() >= window.startedAt; } catch { return false; }
}, replayFolder + '/' + name);

// Saves the page's download of its run, and verifies it with the browser build's rules.
async function downloadRun(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const saved = join(mkdtempSync(join(tmpdir(), 'zozeroz-download-')), 'run.zzr');
  await download.saveAs(saved);
  const verifier = resolve(root, 'build-emscripten/node/zozeroz.js');
  const verified = spawnSync('node', ['--no-experimental-fetch', verifier, '--verify', saved], { encoding: 'utf8' });
  return { name: download.suggestedFilename(), bytes: Array.from(readFileSync(saved)), verified };
}

test('settings, replays and records survive a reload, and the run downloads as it was recorded', async (t) => {
  const { page, problems } = await openGame();
  t.diagnostic(`files restored from the browser's storage in ${(await page.evaluate(() => Module.zozerozRestoreMs)).toFixed(1)} ms`);
  await page.keyboard.press('m');
  await page.keyboard.press('Enter');
  await runPasses(page, 90);
  // The run is kept as the title comes back, while the game goes on.
  await page.keyboard.press('Escape');
  await titleBack(page);
  assert.equal(await keptSinceStart(page, 'last.zzr'), true, 'the run kept as last.zzr before the title');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#download:not([hidden])', { timeout: 30000 });
  const before = await storedFiles(page);
  const settings = '/home/web_user/.config/zozeroz/settings.ini';
  assert.match(Buffer.from(before[settings]).toString(), /\nmute = yes\n/);
  assert.ok(before[last], 'the run kept as last.zzr');

  // The download is the run's replay, byte for byte, and it verifies.
  const { bytes, verified } = await downloadRun(page);
  assert.deepEqual(bytes, before[last]);
  assert.equal(verified.status, 0, verified.stdout + verified.stderr);
  assert.match(verified.stdout, /^verified .*: \d+ passes, ended by escape, 0 missions completed/);

  // Once the writing through has settled, a reload finds every file as it was.
  await page.waitForFunction(() => !window.zozerozSyncing, null, { timeout: 10000 });
  await page.waitForTimeout(500);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  assert.deepEqual(await storedFiles(page), before);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the download is the latest run of the game, not the demo watched from the title nor an earlier run', async () => {
  const { page, problems } = await openGame();
  // The demo from the watch screen, then back to the title.
  await page.keyboard.press('w');
  await runPasses(page, 30);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
  await runPasses(page, 60);
  await page.keyboard.press('Escape');
  await runPasses(page, 30);
  assert.equal(await keptSinceStart(page, 'demo.zzr'), true, 'the demo kept as demo.zzr');
  await page.keyboard.press('Escape');
  await titleBack(page);
  // Two runs of the player's, then the end.
  const runs = [];
  for (const length of [60, 150]) {
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
    await runPasses(page, length);
    await page.keyboard.press('Escape');
    await titleBack(page);
    runs.push((await storedFiles(page))[last]);
  }
  assert.notDeepEqual(runs[1], runs[0], 'the second run kept over the first');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#download:not([hidden])', { timeout: 30000 });
  const { name, bytes, verified } = await downloadRun(page);
  assert.equal(name, 'zozeroz-last.zzr');
  assert.deepEqual(bytes, runs[1]);
  assert.match(verified.stdout, /^verified .*: \d+ passes, ended by escape, 0 missions completed/);
  assert.deepEqual(problems, []);
  await page.close();
});

// Puts a replay where the game keeps the latest run, as if this page had
// played it, before the game starts.
const keptAsLast = (replay) => `(module) => {
  module.FS.mkdirTree('${replayFolder}');
  module.FS.writeFile('${last}', ${JSON.stringify(replay)});
}`;

// The page believes a board serves it where the board's health answers.
const boardHealth = (page) => page.route(address + 'health', (r) => r.fulfill({
  contentType: 'application/json', body: JSON.stringify({ ok: true, board: 'zozeroz-board' }) }));

test('the end screen offers the run to the board only after a completed mission, on a page the board serves', async () => {
  const won = readFileSync(resolve(root, 'tests/replays/won-seed-4.zzr'), 'latin1');
  for (const { name, completed, board, offered } of [
    { name: 'a run with no mission completed, on a board\'s page', completed: false, board: true, offered: false },
    { name: 'a completed mission, on a page no board serves', completed: true, board: false, offered: false },
    { name: 'a completed mission, on a board\'s page', completed: true, board: true, offered: true },
  ]) {
    const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
    if (board) await boardHealth(page);
    if (completed) await page.addInitScript(`window.zozerozBeforeMain = ${keptAsLast(won)}`);
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
    if (!completed) {
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
      await runPasses(page, 60);
      await page.keyboard.press('Escape');
      await titleBack(page);
    }
    // The page knew whether a board serves it before the game began.
    await page.keyboard.press('Escape');
    await page.waitForSelector('#download:not([hidden])', { timeout: 30000 });
    if (offered) await page.waitForSelector('#submit:not([hidden])', { timeout: 10000 });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
    assert.equal(await page.isVisible('#submit'), offered, name);
    assert.equal(await page.isVisible('#ended-time'), completed, `${name}: the mission's time`);
    await page.close();
  }
});

test('the cover\'s demo flies itself on the one press, and Escape ends it with the autopilot\'s run to download', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  await page.click('#watch-demo');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 60000 });
  assert.equal(await page.isHidden('#cover'), true);
  assert.equal(await page.evaluate(() => location.search), '?demo', 'a reload watches the demo again');
  assert.match(await page.textContent('header .controls'), /Escape ends the demo/);
  await runPasses(page, 120);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#download:not([hidden])', { timeout: 30000 });
  const { name, verified } = await downloadRun(page);
  assert.equal(name, 'zozeroz-demo.zzr');
  assert.match(verified.stdout, /^verified .*: \d+ passes, ended by escape/);
  await page.close();
});

// A phone: each word of the title's line of keys, tapped where the canvas
// shows it, opens its screen, and the pad's End, once the player has said
// yes, brings back the title from it; a tap elsewhere on the title opens none.
test('on a phone a tap on each word under the title opens its screen, and the pad\'s End brings back the title', async () => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  assert.match(await page.textContent('header .controls'), /tap DAILY, RECORDS, WATCH or OPTIONS/);
  await page.tap('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  await runPasses(page, 20);
  await keepTexts(page, 'title');

  // The words where the canvas shows them: runs of the line's text columns,
  // apart by more than the space between a key's letter and its word.
  const words = await inPage(page, ['images/titlescreen.png'], `
    const picture = pictures['images/titlescreen.png'].data;
    const text = (x, y) => {
      const i = 4 * (y * 840 + x);
      return screen[i] === 255 && screen[i + 2] === 0 && screen[i + 1] <= 150 &&
        (screen[i] !== picture[i] || screen[i + 1] !== picture[i + 1] || screen[i + 2] !== picture[i + 2]);
    };
    const [top, bottom] = argument;
    const words = [];
    let empty = 840;
    for (let x = 0; x < 840; ++x) {
      let any = false;
      for (let y = top; y < bottom && !any; ++y) any = text(x, y);
      if (any && empty > 18) words.push({ left: x, right: x });
      if (any) words[words.length - 1].right = x;
      empty = any ? 0 : empty + 1;
    }
    return words;`, [keyLine.top, keyLine.bottom]);
  assert.equal(words.length, 4, JSON.stringify(words));
  const box = await page.$eval('#canvas', (c) => c.getBoundingClientRect().toJSON());
  const tapAt = (x, y) => page.touchscreen.tap(box.left + (x + 0.5) * box.width / 840, box.top + (y + 0.5) * box.height / 840);

  await tapAt(420, 420);
  await runPasses(page, 30);
  assert.equal(await textsChanged(page, 'title'), 0, 'a tap on the title\'s middle');
  assert.equal((await state(page)) & 8, 8, 'still the title');

  // The day's run is a title of its own (its state says so); the others are screens of lines.
  for (const [word, { left, right }, opened] of [['DAILY', words[0], 8 | 16], ['RECORDS', words[1], 0],
                                                 ['WATCH', words[2], 0], ['OPTIONS', words[3], 0]]) {
    await tapAt((left + right) / 2, (keyLine.top + keyLine.bottom) / 2);
    await runPasses(page, 30);
    assert.equal(await state(page), opened, `${word}: the game's state`);
    if (!opened) assert.ok(await textsChanged(page, 'title') > 300, `${word}: its screen's texts`);
    await page.tap('#end-run');
    assert.equal(await page.textContent('#end-ask-text'), 'Back to the title?', word);
    await page.tap('#end-yes');
    await runPasses(page, 30);
    assert.equal(await state(page), 8, `${word}, then End: the plain title`);
    assert.equal(await textsChanged(page, 'title'), 0, `${word}, then End: pixels of text that differ from the title's`);
  }
  assert.equal(await page.isHidden('#ended'), true, 'the game goes on');
  assert.deepEqual(problems, []);
  await context.close();
});

// Watches to its end a replay that plays with no press of the player's
// beyond the one that chose it, and gives the page's verdict.
async function watchedToItsEnd(page, replay) {
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  assert.equal(await page.isHidden('#cover'), true, 'no cover to press past');
  const frames = Math.ceil(Number(/\nend (\d+) /.exec(replay)[1])) + 120;
  await page.waitForFunction((frames) => (Module.zozerozPasses || 0) >= frames, frames, { timeout: 120000 });
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  return page.textContent('#ended-text');
}

// A replay of the player's own, chosen on the cover, plays on that press; a
// reload of its page watches it again, once the player comes; the page's
// address opened in another tab, which does not have the file, says so.
test('a replay chosen on the cover plays at once, a reload watches it again, and another tab says it has not the file', async () => {
  const file = resolve(root, 'fuzz/corpus/replay/short-escape.zzr');
  const replay = readFileSync(file, 'utf8');
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#watch-file')]);
  await chooser.setFiles(file);
  assert.equal(await watchedToItsEnd(page, replay), 'The replay played as recorded, to its end.');
  assert.equal(await page.evaluate(() => location.search), '?replay=file');

  await page.reload();
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  assert.equal(await page.textContent('#cover-text'), 'Click or press a key to watch the replay');
  assert.equal(await page.isHidden('#watch-demo'), true, 'the cover offers the replay alone');
  await page.click('#watch-this');
  assert.equal(await watchedToItsEnd(page, replay), 'The replay played as recorded, to its end.');

  const other = await browser.newPage();
  await other.goto(address + '?replay=file');
  await other.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  assert.match(await other.textContent('#cover-about'), /kept only in the tab it was chosen in, and not here: choose it again/);
  assert.equal(await other.textContent('#cover-text'), 'Click or press a key to play');
  assert.doesNotMatch(await other.textContent('body'), /empty|\/watch\//);
  await other.close();
  await page.close();
});

// The end screen's Play again, pressed once: the new game's title, with no cover to press past.
test('Play again plays the next game on its one press', async () => {
  const { page, problems } = await openGame();
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  await page.click('#again');
  await page.waitForFunction(() => document.getElementById('cover')?.dataset.ready === 'yes', null, { timeout: 60000 });
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  assert.equal(await page.isHidden('#cover'), true);
  assert.equal((await state(page)) & 8, 8, 'the title');
  // A reload is no press of the page's: it waits on its cover again.
  await page.reload();
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  await page.waitForTimeout(1000);
  assert.equal(await page.isHidden('#cover'), false);
  assert.deepEqual(problems, []);
  await page.close();
});

// A replay's address that is not there, or none: the cover says why, naming
// the address and the server's answer, and offers a game to play instead.
test('a replay address that is not there says so with its 404, and the page plays instead', async () => {
  for (const [query, said] of [['?replay=/under-test/none.zzr', 'There is no replay at /under-test/none.zzr: the server answered 404 Not Found.'],
                               ['?replay=', 'No replay is named: ?replay= wants the address of one.']]) {
    const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
    await page.goto(address + query);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    assert.equal(await page.textContent('#cover-about'), said);
    assert.equal(await page.textContent('#cover-text'), 'Click or press a key to play');
    assert.equal(await page.isHidden('#notice'), true);
    assert.doesNotMatch(await page.textContent('body'), /\/watch\/|No such file/);
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
    assert.equal((await state(page)) & 8, 8, `${query}: the title of a game`);
    await page.close();
  }
});

// The world's board in the page: a real board on 127.0.0.1 serving the page
// under /play/ with players' runs on it, one under a name the font lacks
// characters of, and the same page from make web-serve passing on to it.

// The records screen's lines (under its heading) as the numbers of text
// pixels in each, and a hash of all its texts, which is the same whatever
// the pulse of their colour.
const menuTexts = (page) => inPage(page, [], `
  const mask = (${textMask})(screen);
  const lines = Array.from({ length: 6 }, (_, i) => {
    let text = 0;
    for (let p = (90 + 42 * i) * 840; p < (127 + 42 * i) * 840; ++p) text += mask[p];
    return text;
  });
  let hash = 2166136261;
  for (let p = 0; p < mask.length; ++p) hash = Math.imul(hash ^ mask[p], 16777619);
  return { lines, hash: hash >>> 0 };`);

// Waits until the screen's lines are so many, and gives its texts.
async function linesShown(page, count) {
  for (let tries = 0; ; ++tries) {
    const texts = await menuTexts(page);
    const shown = texts.lines.filter((text) => text > 100).length;
    if (shown === count && texts.lines[count] <= 100) return texts;
    assert.ok(tries < 60, `${count} lines, not ${JSON.stringify(texts.lines)}`);
    await runPasses(page, 10);
  }
}

// The texts drawn over the playfield, above the HUD (or in `area`), leaving
// out those in `leaving`: how many pixels of the texts' colours and their
// rows and ends.
const playfield = { left: 0, top: 0, right: 839, bottom: 759 };
const textsOver = (page, area = playfield, leaving = null) => inPage(page, [], `
  const mask = (${textMask})(screen);
  const [area, leaving] = argument;
  const within = (box, x, y) => box && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  let pixels = 0, top = 999, bottom = -1, left = 999, right = -1;
  for (let y = area.top; y <= area.bottom; ++y)
    for (let x = area.left; x <= area.right; ++x) {
      if (!mask[y * 840 + x] || within(leaving, x, y)) continue;
      ++pixels;
      top = Math.min(top, y); bottom = Math.max(bottom, y);
      left = Math.min(left, x); right = Math.max(right, x);
    }
  return { pixels, top, bottom, left, right };`, [area, leaving]);

// Where the pause text is drawn, in the middle of the screen.
const pauseText = { left: 250, top: 380, right: 590, bottom: 460 };

// The records screen's world page: R, then Right to the player's daily list
// and Right again.
async function worldPage(at) {
  const game = await openGame({ at });
  await game.page.keyboard.press('r');
  await runPasses(game.page, 30);
  await keepTexts(game.page, 'yours');
  for (const key of ['ArrowRight', 'ArrowRight']) {
    await game.page.keyboard.press(key);
    await runPasses(game.page, 30);
  }
  return game;
}

test('the world\'s board: its runs listed and watched on the page it serves and through make web-serve, and none without it',
     { skip: ![boardBinary, makereplays].every(existsSync) && 'no board and replay maker built (ZOZEROZ_BOARD=ON, ZOZEROZ_TOOLS=ON)' }, async (t) => {
  const folder = tempFolder('web-board');
  const board = await startBoard(['--db', join(folder, 'board.sqlite'), '--web', web]);
  const passing = await serve(web, 0, {}, { board: boardOrigin(board.url) });
  try {
    const made = playerReplays();
    for (const [name, run] of [['ADA', 'player-seed-3'], ['Zo\u00eb\u2192', 'player-seed-1'], ['GRACE', 'player-seed-2']])
      assert.equal((await upload(board, name, made[run])).status, 201, name);
    let world;

    await t.test('the page the board serves lists its three runs on WORLD, and Enter plays the first to its verdict', async () => {
      const { page, problems, asked } = await worldPage(board.url + 'play/');
      world = await linesShown(page, 3);
      assert.deepEqual(asked, ['/health', '/api/runs'], 'the page asked the board its health, then its list');
      // The game warns where a replay plays otherwise than recorded.
      const warned = [];
      page.on('console', (message) => { if (/differs/.test(message.text())) warned.push(message.text()); });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module._zozerozState() === 0 && Module.zozerozPasses > 0, null, { timeout: 30000 });
      await runPasses(page, 30);
      assert.ok(await textsChanged(page, 'yours') > 300, 'the replay plays where the list was');
      await page.keyboard.press('8');
      // The verdict and the key to leave it, under the run's last frame.
      await page.waitForFunction(() => {
        const ctx = document.getElementById('canvas').getContext('2d');
        return [600, 650].every((y) => {
          const pixels = ctx.getImageData(0, y, 840, 40).data;
          let text = 0;
          for (let i = 0; i < pixels.length; i += 4) text += pixels[i] === 255 && pixels[i + 2] === 0 && pixels[i + 1] <= 150;
          return text > 300;
        });
      }, null, { timeout: 150000, polling: 500 });
      assert.deepEqual(asked, ['/health', '/api/runs', '/api/runs/1/replay']);
      assert.deepEqual(warned, [], 'played as recorded');
      assert.deepEqual(problems, []);
      await page.close();
    });

    // The ghost's label is the one text over a mission's playfield, in the
    // small font: half the pause text's height, drawn in the same frame.
    await t.test('R on the first run races it: its seed\'s title, then its ghost labelled with its name over the mission, once', async () => {
      const first = (await (await fetch(board.url + 'api/runs')).json()).runs[0];
      const { page, problems, asked } = await worldPage(board.url + 'play/');
      await linesShown(page, 3);
      await page.keyboard.press('r');
      await page.waitForFunction(() => Module._zozerozState() === 8, null, { timeout: 30000 });
      assert.equal(await page.evaluate(() => Module._zozerozSeed()), first.seed, 'the title of a run on the raced run\'s seed');
      assert.deepEqual(asked, ['/health', '/api/runs', `/api/runs/${first.id}/replay`]);
      await runPasses(page, 30);
      await beginMission(page);
      await runPasses(page, 120);
      await page.keyboard.press('p');
      await runPasses(page, 5);
      const label = await textsOver(page, playfield, pauseText);
      const paused = await textsOver(page, pauseText);
      const where = `the label ${JSON.stringify(label)}, the pause text ${JSON.stringify(paused)}`;
      assert.ok(label.pixels > 50 && label.right - label.left >= 20, `a label over the playfield: ${where}`);
      assert.ok(Math.abs(2 * (label.bottom - label.top + 1) - (paused.bottom - paused.top + 1)) <= 2,
                `the label's letters half the pause text's height: ${where}`);

      // Escape leaves the race: the next run is the clock's, with no ghost.
      await page.keyboard.press('Escape');
      await titleBack(page);
      assert.notEqual(await page.evaluate(() => Module._zozerozSeed()), first.seed, 'the next run\'s seed');
      await beginMission(page);
      await runPasses(page, 120);
      assert.equal((await textsOver(page)).pixels, 0, 'text over the next mission\'s playfield');
      assert.deepEqual(problems, []);
      await page.close();

      // The same seed played with no race shows no text over its playfield.
      const plain = await openGame({ beforeMain: `(module) => module.arguments.push('--seed', '${first.seed}')` });
      assert.equal(await plain.page.evaluate(() => Module._zozerozSeed()), first.seed);
      await beginMission(plain.page);
      await runPasses(plain.page, 125);
      assert.equal((await textsOver(plain.page)).pixels, 0, 'text over the same seed\'s playfield with no ghost');
      assert.deepEqual(plain.problems, []);
      await plain.page.close();
    });

    await t.test('a page of make web-serve passing on to the board lists the same runs', async () => {
      const { page, problems } = await worldPage(`http://127.0.0.1:${passing.address().port}/`);
      assert.equal((await linesShown(page, 3)).hash, world.hash, 'the same texts as on the board\'s own page');
      assert.deepEqual(problems, []);
      await page.close();
    });

    await t.test('a page no board serves has the player\'s two lists alone, and asks nothing but whether a board serves it', async () => {
      const { page, problems, asked } = await worldPage(address);
      assert.equal(await textsChanged(page, 'yours'), 0, 'Right twice goes round the player\'s lists back to the first');
      await page.keyboard.press('ArrowRight');
      await runPasses(page, 30);
      assert.ok(await textsChanged(page, 'yours') > 300, 'Right once shows the daily list');
      assert.deepEqual(asked, ['/health']);
      assert.deepEqual(problems, []);
      await page.close();
    });
  } finally {
    passing.close();
    await board.stop();
    rmSync(folder, { recursive: true });
  }
});

// Counts the browser's frames in the page, and notes the count and the time
// when Escape is pressed and when the end screen shows.
function noteTheEnd() {
  const noted = window.zozerozEnd = { frames: 0 };
  const count = () => { noted.frames++; requestAnimationFrame(count); };
  requestAnimationFrame(count);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') noted.escape = { frames: noted.frames, at: performance.now() };
  }, true);
  document.addEventListener('DOMContentLoaded', () => {
    const ended = document.getElementById('ended');
    new MutationObserver(() => {
      if (!ended.hidden && !noted.shown) noted.shown = { frames: noted.frames, at: performance.now() };
    }).observe(ended, { attributes: true });
  });
}

// Escape on the title soon after the page opened, while the runtime's own
// timers from loading the sounds still run: the game ends then and there.
test('a game that played no run ends at once, with nothing to download', async (t) => {
  const { page, problems } = await openGame({ init: noteTheEnd });
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  const { escape, shown } = await page.evaluate(() => window.zozerozEnd);
  const frames = shown.frames - escape.frames;
  t.diagnostic(`the end screen ${(shown.at - escape.at).toFixed(0)} ms and ${frames} frames of the browser's after Escape on the title`);
  assert.ok(frames <= 30, `the end screen ${frames} of the browser's frames after Escape`);
  assert.equal(await page.textContent('#ended-text'), 'The game has ended.');
  assert.equal(await page.isHidden('#download'), true, 'no run offered');
  assert.deepEqual(problems, []);
  await page.close();
});

// Completing a mission takes minutes of good flying: the game's own report
// of its run says the mission is complete for as long as one runs.
test('the note of a completed mission leaves the title clear once its run has ended', async () => {
  // Called once first, the export is the game's own function, and the page's calls go through this one.
  const { page, problems } = await openGame({ beforeMain: `(module) => {
    module._zozerozState();
    const real = module._zozerozState;
    module._zozerozState = () => (real() & 1 ? real() | 4 : real());
  }` });
  await keepTexts(page, 'title');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended.low:not([hidden])', { timeout: 30000 });
  assert.match(await page.textContent('#ended-text'), /^Mission complete: .*Escape keeps this run/);
  await page.keyboard.press('Escape');
  await titleBack(page);
  await page.waitForSelector('#ended', { state: 'hidden', timeout: 5000 });
  assert.equal(await textsChanged(page, 'title'), 0, 'pixels of text that differ from the title\'s');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a browser that refuses storage plays on with one message', async () => {
  const { page } = await openGame({ init: () => { indexedDB.open = () => { throw new DOMException('storage is off', 'SecurityError'); }; } });
  assert.match(await page.textContent('#notice'), /keeps no files for this page .*storage is off/);
  await page.keyboard.press('Enter');
  await runPasses(page, 30);
  assert.equal((await state(page)) & 1, 1, 'the mission runs');
  await page.close();
});

// The settings file as the browser keeps it in IndexedDB, read from the
// database itself rather than from the page's files.
const keptSettings = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const opening = indexedDB.open('/home/web_user');
  opening.onerror = () => reject(opening.error);
  opening.onsuccess = () => {
    const db = opening.result;
    const got = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/home/web_user/.config/zozeroz/settings.ini');
    got.onsuccess = () => {
      resolve(got.result ? new TextDecoder().decode(got.result.contents) : '');
      db.close();
    };
    got.onerror = () => reject(got.error);
  };
}));

// Counts the notices the page shows.
function countNotices() {
  window.zozerozNotices = 0;
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => window.zozerozNotices++).observe(document.getElementById('notice'), { childList: true });
  });
}

// Fills the page's storage to its quota, as other data of the site's would:
// another database, written in ever smaller pieces until even the smallest
// is refused.
const fillStorage = (page) => page.evaluate(() => new Promise((resolve) => {
  const opening = indexedDB.open('filler');
  opening.onupgradeneeded = () => opening.result.createObjectStore('pieces');
  opening.onsuccess = () => {
    const db = opening.result;
    let size = 1 << 20, piece = 0;
    const write = () => {
      if (size < 16) return resolve();
      const transaction = db.transaction('pieces', 'readwrite');
      transaction.objectStore('pieces').put(crypto.getRandomValues(new Uint8Array(Math.min(size, 65536))).slice(0, size), piece++);
      transaction.oncomplete = write;
      transaction.onabort = () => { size >>= 1; write(); };
    };
    write();
  };
}));

// A writing through that fails for real: the page's quota set through the
// DevTools protocol before the page first opens (the browser reads it then),
// and the storage filled to it. A run's replay fails its save, and the next
// save's settings, written with it in one transaction, are not kept without
// it: what was kept before stays, a reload restores it, and the player
// hears of it once however many saves fail, while the game plays on.
test('a writing through that the browser refuses leaves the files kept before as they were, and says so once', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  const origin = new URL(address).origin;
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 8 * 1024 * 1024 });
    await page.addInitScript(countNotices);
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
    await page.keyboard.press('m');
    for (let tries = 0; !/\nmute = yes\n/.test(await keptSettings(page)); ++tries) {
      assert.ok(tries < 100, 'the settings kept in IndexedDB');
      await page.waitForTimeout(100);
    }
    const kept = await keptSettings(page);

    await fillStorage(page);
    await page.keyboard.press('Enter');
    await runPasses(page, 90);
    await page.keyboard.press('Escape');
    await titleBack(page);
    await page.waitForSelector('#notice:not([hidden])', { timeout: 10000 });
    assert.match(await page.textContent('#notice'), /did not keep the latest of this page's files \(.*quota.*\): it keeps those it had before/i);
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('m');
      await runPasses(page, 10);
      await page.waitForFunction(() => !window.zozerozSyncing, null, { timeout: 10000 });
    }
    assert.equal(await page.evaluate(() => window.zozerozNotices), 1, 'told once');
    assert.equal(await keptSettings(page), kept, 'the settings kept before, as they were');
    await page.keyboard.press('Enter');
    await runPasses(page, 30);
    assert.equal((await state(page)) & 1, 1, 'the mission runs');

    await page.reload();
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    const restored = await storedFiles(page);
    assert.equal(Buffer.from(restored['/home/web_user/.config/zozeroz/settings.ini']).toString(), kept, 'restored as kept before');
    assert.equal(restored[last], undefined, 'no run that was not kept');
  } finally {
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await page.close();
  }
});

test('leaving the tab or the window pauses a mission', async () => {
  const { page } = await openGame();
  await page.keyboard.press('Enter');
  await runPasses(page, 30);
  for (const leave of ['tab', 'window']) {
    assert.equal((await state(page)) & 2, 0, 'playing');
    await page.evaluate((leave) => {
      if (leave === 'tab') {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        delete document.hidden;
      } else {
        window.dispatchEvent(new Event('blur'));
      }
    }, leave);
    await runPasses(page, 5);
    assert.equal((await state(page)) & 2, 2, `paused on leaving the ${leave}`);
    await page.keyboard.press('p');
    await runPasses(page, 5);
  }
  await page.close();
});

// Watches a replay in the page from its address, to its end: the game holds
// its verdict on the screen, and the page says nothing, until a key is pressed.
async function watch(query, { route, replay, speed = 1 } = {}) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  if (route) await page.route(route.url, (r) => r.fulfill({ body: route.body }));
  await page.goto(address + query);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  assert.match(await page.textContent('#cover'), /watch the replay/);
  await page.click('#cover-text');
  // A frame for each `speed` passes of the replay, to its end line's count, and two seconds of the verdict.
  const frames = Math.ceil(Number(/\nend (\d+) /.exec(replay)[1]) / speed) + 120;
  await page.waitForFunction((frames) => (Module.zozerozPasses || 0) >= frames, frames, { timeout: 120000 });
  assert.equal(await page.isHidden('#ended'), true, 'the page waits while the game shows its verdict');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  const said = await page.textContent('#ended-text');
  await page.close();
  return said;
}

test('?replay= plays a replay in the page and says whether it played as recorded once the player has read the game\'s verdict', async () => {
  const recorded = readFileSync(resolve(root, 'tests/replays/deaths-and-pauses.zzr'), 'utf8');
  assert.equal(await watch('?replay=/ref/tests/replays/deaths-and-pauses.zzr&speed=8', { replay: recorded, speed: 8 }),
               'The replay played as recorded, to its end.');
  const short = readFileSync(resolve(root, 'fuzz/corpus/replay/short-escape.zzr'), 'utf8');
  const tampered = short.replace(/\nc 120 (\w)/, (line, digit) => `\nc 120 ${digit === '0' ? '1' : '0'}`);
  assert.notEqual(tampered, short);
  assert.equal(await watch('?replay=/under-test/tampered.zzr', { route: { url: address + 'under-test/tampered.zzr', body: tampered },
                                                                 replay: tampered }),
               'The replay does not play as recorded: the game differs from the recording at pass 120: ship.');
});

// A mission watched in the page shows its time under the closing words, as
// the same mission played does, over the verdict's wait.
test('a watched mission\'s ending shows its time under the closing words', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  await page.goto(address + '?replay=/ref/tests/replays/won-seed-7.zzr&speed=8');
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  await page.click('#cover-text');
  const recorded = readFileSync(resolve(root, 'tests/replays/won-seed-7.zzr'), 'utf8');
  const frames = Math.ceil(Number(/\nend (\d+) /.exec(recorded)[1]) / 8) + 30;
  await page.waitForFunction((frames) => (Module.zozerozPasses || 0) >= frames, frames, { timeout: 150000 });
  // Text-coloured pixels in the rows of each line of the black ending screen.
  const rows = await inPage(page, [], `
    return [10, 70, 600].map((y) => {
      let text = 0;
      for (let row = y; row < y + 40; ++row)
        for (let x = 0; x < 840; ++x) {
          const i = 4 * (row * 840 + x);
          text += screen[i] === 255 && screen[i + 2] === 0;
        }
      return text;
    });`);
  assert.ok(rows.every((text) => text > 300), `the closing words, the time and the verdict: ${rows}`);
  await page.close();
});

// The page kept for playing offline: its manifest, its service worker.

// Waits until the page's service worker has kept the build and answers for the page.
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
const coverReady = (page) => page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes', null, { timeout: 60000 });

test('the manifest names the game, its colours and its icons, which load at their sizes', async () => {
  const page = await browser.newPage();
  await page.goto(address);
  const { manifest, type, icons, background, themeColor } = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel=manifest]').href);
    const manifest = await response.json();
    const icons = [];
    for (const icon of manifest.icons) {
      const bitmap = await createImageBitmap(await (await fetch(new URL(icon.src, response.url))).blob());
      // How many of its four corners show: a launcher's mask leaves a hole wherever one is see-through.
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const corners = [[0, 0], [bitmap.width - 1, 0], [0, bitmap.height - 1], [bitmap.width - 1, bitmap.height - 1]]
        .filter(([x, y]) => context.getImageData(x, y, 1, 1).data[3] === 255).length;
      icons.push({ sizes: icon.sizes, type: icon.type, purpose: icon.purpose || 'any', loaded: `${bitmap.width}x${bitmap.height}`, corners });
    }
    return { manifest, type: response.headers.get('content-type'), icons, background: getComputedStyle(document.body).backgroundColor,
             themeColor: document.querySelector('meta[name=theme-color]')?.content };
  });
  assert.equal(type, 'application/manifest+json');
  assert.equal(manifest.name, 'ZOZEROZ 1');
  assert.ok(manifest.short_name && manifest.short_name.length <= 12, manifest.short_name);
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
  assert.deepEqual([manifest.start_url, manifest.scope], ['./', './'], 'at / and under the board\'s /play/ alike');
  assert.equal(manifest.background_color, '#0a0b10');
  assert.equal(background, 'rgb(10, 11, 16)', 'the page\'s own background');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.equal(themeColor, manifest.theme_color, 'the page\'s own theme colour');
  assert.ok(manifest.id, 'an id that stays the game\'s whatever its start');
  for (const icon of icons) {
    assert.equal(icon.loaded, icon.sizes, JSON.stringify(icon));
    assert.equal(icon.type, 'image/png');
  }
  for (const size of ['192x192', '512x512']) assert.ok(icons.some((icon) => icon.sizes === size && icon.purpose === 'any'), `an icon of ${size}`);
  const maskable = icons.filter((icon) => icon.purpose === 'maskable');
  assert.deepEqual(maskable.map((icon) => [icon.sizes, icon.corners]), [['512x512', 4]], 'a maskable icon, its whole square filled');
  await page.close();
});

test('a page opened once opens and plays again with no connection', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 960 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(address);
  await coverReady(page);
  await controlled(page);
  await context.setOffline(true);
  await page.reload();
  await coverReady(page);
  await page.click('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._zozerozState() & 1, null, { timeout: 30000 });
  await runPasses(page, 60);
  assert.equal((await state(page)) & 1, 1, 'a mission runs');
  // The icons a launcher and a splash screen show come with no connection too.
  assert.deepEqual(await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const launchers = manifest.icons.filter((icon) => ['192x192', '512x512'].includes(icon.sizes));
    return Promise.all(launchers.map((icon) => fetch(icon.src).then((r) => `${icon.sizes} ${r.status}`, () => `${icon.sizes} failed`)));
  }), ['192x192 200', '512x512 200', '512x512 200']);
  // What the build does not make still goes to the network, which is not there.
  assert.equal(await page.evaluate(() => fetch('/health').then(() => 'answered', () => 'failed')), 'failed');
  assert.deepEqual(problems, []);
  await context.close();
});

// Publishes a build of its own into `folder`, as the build does, with the
// style given in place of the build's: a build that differs from it.
function publishBuild(folder, style) {
  const styleFile = join(folder, '..', 'shell.css');
  writeFileSync(styleFile, style);
  const made = spawnSync('node', [resolve(root, 'web/publish.mjs'), folder, join(folder, '..', 'record.txt'),
                                  resolve(root, 'build-emscripten/web/site-inputs.txt'), `shell.css=${styleFile}`], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  return /^const build = '(\w+)';/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1];
}

test('a new build replaces the old on the next visit, offline too, and the player\'s files survive it', async () => {
  // A copy of the build served at an address of its own, changed between the visits.
  const top = mkdtempSync(join(tmpdir(), 'zozeroz-builds-'));
  const site = join(top, 'site');
  cpSync(web, site, { recursive: true, preserveTimestamps: true });
  const ownServer = await serve(site);
  const own = `http://127.0.0.1:${ownServer.address().port}/`;
  const context = await browser.newContext({ viewport: { width: 1000, height: 960 } });
  try {
    const page = await context.newPage();
    const buildMark = () => page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--zozeroz-build').trim());
    const cacheNames = () => page.evaluate(() => caches.keys());
    await page.goto(own);
    await coverReady(page);
    await controlled(page);
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
    await page.keyboard.press('m');
    await page.waitForFunction(() => {
      try { return /\nmute = yes\n/.test(Module.FS.readFile('/home/web_user/.config/zozeroz/settings.ini', { encoding: 'utf8' })); } catch { return false; }
    }, null, { timeout: 30000 });
    await page.waitForFunction(() => !window.zozerozSyncing, null, { timeout: 10000 });
    await page.waitForTimeout(500);
    const before = await storedFiles(page);
    assert.equal(await buildMark(), '');
    const first = await cacheNames();
    assert.equal(first.length, 1, first.join());

    const second = publishBuild(site, readFileSync(resolve(root, 'web/shell.css'), 'utf8') + '\nbody { --zozeroz-build: 2; }\n');
    assert.ok(!first[0].endsWith(second), 'a new build is a new worker');
    await page.goto(own);
    await coverReady(page);
    assert.equal(await buildMark(), '2', 'the new build runs on the first visit after it');
    // The new worker keeps the new build and drops the old build's cache.
    for (let waited = 0; !(await cacheNames()).every((name) => name.endsWith(' ' + second)); waited += 100) {
      assert.ok(waited < 60000, `the caches after a minute: ${await cacheNames()}`);
      await page.waitForTimeout(100);
    }
    assert.equal((await cacheNames()).length, 1);

    await context.setOffline(true);
    await page.reload();
    await coverReady(page);
    assert.equal(await buildMark(), '2', 'the new build runs offline');
    // The settings as they were, and every file still there (the run the
    // first visit was recording written whole since).
    const after = await storedFiles(page);
    const settings = '/home/web_user/.config/zozeroz/settings.ini';
    assert.deepEqual(after[settings], before[settings]);
    assert.deepEqual(Object.keys(after).sort(), Object.keys(before).sort());
    await page.click('#cover-text');
    await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  } finally {
    await context.close();
    ownServer.close();
    rmSync(top, { recursive: true, force: true });
  }
});
