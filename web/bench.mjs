// The browser build against the floor of a game drawn in software, in the
// same headless Chromium: a bare page putting a whole prepared 840 × 840
// frame into its canvas every 16 ms, on a plain canvas, and the same page on
// a canvas made as the game makes its own (opaque, low-latency), which shows
// what the game's own drawing adds to the least it must hand the browser.
//  - the CPU of the whole browser (every process it started) a frame while a
//    mission is played, against the bare page's, in rounds that take the
//    three in turn so that other load on the machine hits all alike, and what each
//    kind of process spent;
//  - where a played frame's time goes on the page's own thread, from
//    Chromium's sampling profiler on a round of its own;
//  - the time from navigation to the cover being ready, in fresh browsers,
//    with and without stored replays to restore, and with storage refused;
//  - the bytes the server sends before play can begin on a first visit and
//    on a second visit in the same browser;
//  - the sizes of the files a host serves;
//  - Lighthouse's four scores of the game's page and of the board's (its
//    tables filled, and served with this build under /play/), on a phone and
//    on a desktop, with the layout shift of each.
// It prints what it finds and asserts nothing.
//     node web/bench.mjs [build-web] [seconds a round] [rounds] [frame]
// ("frame" measures the frame alone, for a quick look while working on it).
import { existsSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from './tests/node_modules/playwright-core/index.mjs';
import { serve } from './serve.mjs';
import { printLighthouse } from './lighthouse.mjs';
import { boardBinary, makereplays, playerReplays, startBoard, tempFolder, upload } from '../board/tests/board.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const web = resolve(process.argv[2] || join(root, 'build-web'));
const seconds = Number(process.argv[3] || 10);
const rounds = Number(process.argv[4] || 3);
const frameOnly = process.argv[5] === 'frame';
const tick = 100; // clock ticks a second, as /proc counts them
const goal = 1.2;
// Seconds of play before a round is measured: V8 optimises the game's hot
// code in the background over the first seconds of a mission, once.
const warmUp = 8;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(2);

// Every thread of every process under this one (the browsers it launched),
// with the CPU seconds each has used, named by its process's kind as Chromium
// names it and by the thread's own name.
function browserThreads() {
  const children = {};
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      (children[fields[1]] ||= []).push(entry);
    } catch { /* gone */ }
  }
  const found = new Map();
  const visit = (parent) => (children[parent] || []).forEach((pid) => {
    try {
      // Chromium writes its processes' titles over their command lines.
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      const type = command.find((arg) => arg.startsWith('--type='));
      const sub = command.find((arg) => arg.startsWith('--utility-sub-type='));
      const kind = sub ? sub.replace(/^.*=/, '').replace(/\.mojom\..*$/, '') : type ? type.slice(7) : 'browser';
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/\d+$/, '');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        found.set(`${pid}/${task}`, { kind, thread: name, cpu: (Number(fields[11]) + Number(fields[12])) / tick });
      }
    } catch { /* gone */ }
    visit(pid);
  });
  visit(String(process.pid));
  return found;
}

// The CPU seconds each kind of process, and each kind of thread, used
// between two readings.
function cpuBetween(before, after) {
  const kinds = {}, threads = {};
  for (const [id, now] of after) {
    const used = now.cpu - (before.get(id)?.cpu || 0);
    kinds[now.kind] = (kinds[now.kind] || 0) + used;
    const thread = `${now.kind} ${now.thread}`;
    threads[thread] = (threads[thread] || 0) + used;
  }
  return { kinds, threads };
}

// Counts every byte the server writes, headers and all, whatever serves
// them on the browser's side.
const server = await serve(web, 0, { '/ref/': root });
const address = `http://127.0.0.1:${server.address().port}/`;
const sockets = new Set();
let closedBytes = 0;
server.on('connection', (socket) => {
  sockets.add(socket);
  socket.on('close', () => { closedBytes += socket.bytesWritten; sockets.delete(socket); });
});
const bytesSent = () => closedBytes + [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);

const launch = () => chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
});

// The moment the cover says the game is ready, from navigation, kept by the page.
const watchCover = () => {
  new MutationObserver(() => {
    const cover = document.getElementById('cover');
    if (cover && cover.dataset.ready === 'yes' && !window.coverReadyAt) window.coverReadyAt = performance.now();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-ready'] });
};
const coverReady = async (page) => {
  await page.waitForFunction(() => window.coverReadyAt);
  return page.evaluate(() => window.coverReadyAt);
};

// The pages: the game with a mission begun, the floor, and the floor on the game's canvas.
const barePage = (query) => ({
  url: `${address}ref/web/bare.html${query}`,
  async start(page) { await page.waitForFunction(() => window.frames_ > 0); },
  frames: (page) => page.evaluate(() => window.frames_),
  playing: async () => true,
});
const pages = {
  game: {
    url: address,
    async start(page) {
      await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
      await page.click('#cover-text');
      await page.waitForFunction(() => (Module.zozerozPasses || 0) > 0);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module._zozerozState() & 1);
    },
    frames: (page) => page.evaluate(() => Module.zozerozPasses),
    playing: (page) => page.evaluate(() => (Module._zozerozState() & 1) === 1),
  },
  floor: barePage(''),
  gameCanvasFloor: barePage('?canvas=game'),
};

// The ship keeps moving while it is measured, as a player's would: a turn
// of the arrows, held in turn.
async function fly(page, until) {
  const keys = ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft'];
  for (let i = 0; Date.now() < until; ++i) {
    await page.keyboard.down(keys[i % 4]);
    await page.waitForTimeout(Math.min(400, Math.max(0, until - Date.now())));
    await page.keyboard.up(keys[i % 4]);
  }
}

// A round of one page: its CPU a frame, the frames a second, and the CPU each
// kind of process spent a frame; with `profile`, the profile of the page's
// thread over the same time instead of a clean CPU reading.
async function measure(which, profile) {
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  await page.goto(which.url);
  await which.start(page);
  await page.waitForTimeout(warmUp * 1000);
  let session;
  if (profile) {
    session = await page.context().newCDPSession(page);
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 250 });
    await session.send('Profiler.start');
  }
  const before = browserThreads(), frames0 = await which.frames(page);
  await (which === pages.game ? fly(page, Date.now() + seconds * 1000) : page.waitForTimeout(seconds * 1000));
  const after = browserThreads(), frames = (await which.frames(page)) - frames0;
  const playing = await which.playing(page);
  const profiled = profile ? (await session.send('Profiler.stop')).profile : null;
  await browser.close();
  const { kinds, threads } = cpuBetween(before, after);
  const cpu = Object.values(kinds).reduce((a, b) => a + b, 0);
  for (const table of [kinds, threads]) for (const key of Object.keys(table)) table[key] *= 1000 / frames;
  return { cpu: 1000 * cpu / frames, fps: frames / seconds, kinds, threads, playing, profile: profiled, frames };
}

// The page thread's time a frame by part, from a profile: a sample goes to
// the part named nearest its top on its stack (the labels' drawing is theirs,
// the sleep the game's pass asks for is the pacing's, the wasm that runs
// after it is the pass's); the floor's own script is its "page" part.
const parts = [
  ['labels', /^_TTF_RenderText|^mask$|^fontFile$|^kerning$|^coloured$/],
  ['flip', /^_zozerozShowFrame$/],
  ['fit', /^fit$/],
  ['storage', /syncfs|IDBFS|^keepFiles$|^getLocalSet$|^getRemoteSet$|^reconcile$|^(store|load)(Local|Remote)Entry$/],
  ['pacing', /^_emscripten_sleep$|^handleSleep$|^safeSetTimeout$|^maybeStopUnwind$|^allocateData$|^handleAsync$|^_SDL_Delay$/],
];
function partsOf(profile, frames) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children || []) parent.set(child, node.id);
  const memo = new Map();
  const partOf = (id) => {
    if (memo.has(id)) return memo.get(id);
    const frame = byId.get(id).callFrame, name = frame.functionName;
    const special = { '(idle)': 'idle', '(program)': 'browser', '(garbage collector)': 'gc', '(root)': 'page' }[name];
    const named = parts.find(([, pattern]) => pattern.test(name));
    const part = special || (named ? named[0]
      : /^wasm:/.test(frame.url) || frame.url.endsWith('.wasm') ? 'pass'
      : parent.has(id) ? partOf(parent.get(id)) : 'page');
    memo.set(id, part);
    return part;
  };
  const totals = {};
  const deltas = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const part = partOf(id);
    totals[part] = (totals[part] || 0) + (deltas[i + 1] ?? deltas[i]) / 1000;
  });
  for (const part of Object.keys(totals)) totals[part] /= frames;
  return totals;
}

const kindsLine = (kinds) => Object.entries(kinds).sort((a, b) => b[1] - a[1])
  .map(([kind, value]) => `${kind} ${ms(value)}`).join(', ');

console.log(`CPU a frame of the whole browser, ${rounds} rounds of ${seconds} s, the game and the floors in turn:`);
const game = [], floor = [], gameCanvasFloor = [];
for (let round = 1; round <= rounds; ++round) {
  game.push(await measure(pages.game));
  floor.push(await measure(pages.floor));
  gameCanvasFloor.push(await measure(pages.gameCanvasFloor));
  const g = game.at(-1), f = floor.at(-1), c = gameCanvasFloor.at(-1);
  console.log(`  round ${round}: game ${ms(g.cpu)} ms at ${g.fps.toFixed(1)} frames a second` +
              `${g.playing ? '' : ' (the mission ended early)'}, floor ${ms(f.cpu)} ms at ${f.fps.toFixed(1)}, ` +
              `ratio ${(g.cpu / f.cpu).toFixed(2)}; on the game's canvas ${ms(c.cpu)} ms, ratio ${(g.cpu / c.cpu).toFixed(2)}`);
}
const gameCpu = median(game.map((r) => r.cpu)), floorCpu = median(floor.map((r) => r.cpu));
const gameCanvasFloorCpu = median(gameCanvasFloor.map((r) => r.cpu));
const medianKinds = (runs) => Object.fromEntries(Object.keys(runs[0].kinds).map((kind) => [kind, median(runs.map((r) => r.kinds[kind] || 0))]));
console.log(`  by process, median ms a frame: game: ${kindsLine(medianKinds(game))}`);
console.log(`                                floor: ${kindsLine(medianKinds(floor))}`);
const medianThreads = (runs) => Object.fromEntries([...new Set(runs.flatMap((r) => Object.keys(r.threads)))]
  .map((thread) => [thread, median(runs.map((r) => r.threads[thread] || 0))]).filter(([, value]) => value >= 0.05));
console.log(`  by thread, median ms a frame: game: ${kindsLine(medianThreads(game))}`);
console.log(`                               floor: ${kindsLine(medianThreads(floor))}`);
console.log(`game ${ms(gameCpu)} ms / floor ${ms(floorCpu)} ms CPU a frame (medians): ` +
            `${(gameCpu / floorCpu).toFixed(2)} (goal: ${goal} or less)`);
console.log(`game ${ms(gameCpu)} ms / floor on the game's canvas ${ms(gameCanvasFloorCpu)} ms (medians): ` +
            `${(gameCpu / gameCanvasFloorCpu).toFixed(2)}, what the game's drawing adds to the least it hands the browser`);

// The profile takes time of its own, so its round is apart from the ones above.
const profiledGame = await measure(pages.game, true);
const profiledFloor = await measure(pages.floor, true);
// The script's parts come from the profile; Chromium's own work on the
// page's thread (style, paint, the canvas's drawing) is what the clean rounds'
// page thread spent beyond them, and the rest is every other thread and process.
const partLine = (profiled, runs) => {
  const totals = partsOf(profiled.profile, profiled.frames);
  const order = ['pass', 'labels', 'flip', 'fit', 'storage', 'pacing', 'page', 'gc'];
  const script = order.reduce((sum, part) => sum + (totals[part] || 0), 0);
  const thread = median(runs.map((r) => r.threads['renderer chromium'] || 0));
  const cpu = median(runs.map((r) => r.cpu));
  return order.map((part) => `${part} ${ms(totals[part] || 0)}`).join(', ') +
         `, browser ${ms(Math.max(0, thread - script))}; rest ${ms(cpu - thread)}`;
};
console.log('ms a frame by part: the page thread\'s script (profiled round), Chromium\'s own work on that thread, ' +
            'and the rest (every other thread and process):');
console.log(`  game:  ${partLine(profiledGame, game)}`);
console.log(`  floor: ${partLine(profiledFloor, floor)}`);

if (!frameOnly) {
  // From navigation to the cover being ready, each in a fresh browser: with
  // nothing stored (a first visit), with stored replays restored from
  // IndexedDB, and with storage refused (nothing restored).
  async function toCover(refuse, replays) {
    const browser = await launch();
    const page = await browser.newPage();
    await page.addInitScript(watchCover);
    if (replays) {
      // A first visit stores the replays; the second, timed, restores them.
      await page.goto(address);
      await coverReady(page);
      await page.evaluate(async (count) => {
        const text = await (await fetch('/ref/tests/replays/won-seed-4.zzr')).text();
        Module.FS.mkdirTree('/home/web_user/.local/share/zozeroz/replays');
        for (let i = 0; i < count; ++i) Module.FS.writeFile(`/home/web_user/.local/share/zozeroz/replays/mission-${i}.zzr`, text);
        await new Promise((done) => Module.FS.syncfs(false, done));
      }, replays);
    }
    if (refuse) await page.addInitScript(() => { indexedDB.open = () => { throw new Error('refused'); }; });
    await page.goto(address);
    const ready = Math.round(await coverReady(page));
    await browser.close();
    return ready;
  }
  console.log('cover ready from navigation, fresh browsers, 5 each in turn (median, slowest):');
  for (const replays of [0, 10]) {
    const stored = [], none = [];
    for (let round = 0; round < 5; ++round) {
      stored.push(await toCover(false, replays));
      none.push(await toCover(true, replays));
    }
    console.log(`  ${replays} stored replays: ${median(stored)} ms, ${Math.max(...stored)} ms restoring; ` +
                `${median(none)} ms, ${Math.max(...none)} ms with storage refused`);
  }

  // The bytes the server sends before play can begin, on a first visit and on
  // a second in the same browser, after whatever the first left behind.
  {
    const browser = await launch();
    const context = await browser.newContext();
    await context.addInitScript(watchCover);
    const page = await context.newPage();
    let sent = bytesSent();
    await page.goto(address);
    const first = await coverReady(page);
    const firstBytes = bytesSent() - sent;
    await page.waitForTimeout(1000);
    sent = bytesSent();
    await page.goto(address);
    const second = await coverReady(page);
    const secondBytes = bytesSent() - sent;
    await browser.close();
    console.log(`bytes sent before play can begin: first visit ${firstBytes} (cover ready at ${Math.round(first)} ms), ` +
                `second visit ${secondBytes} (at ${Math.round(second)} ms)`);
  }

  for (const file of readdirSync(web).sort())
    console.log(`${file}: ${statSync(join(web, file)).size} bytes`);

  await printLighthouse('the game\'s page', address);
  if (existsSync(boardBinary) && existsSync(makereplays)) {
    const folder = tempFolder('bench-pages');
    const board = await startBoard(['--db', join(folder, 'board.sqlite'), '--web', web]);
    for (const [name, replay] of Object.entries(playerReplays(3)))
      if (name.startsWith('player-')) await upload(board, `Pilot ${name.slice(12)}`, replay);
    await printLighthouse('the board\'s page', board.url);
    await board.stop();
    rmSync(folder, { recursive: true, force: true });
  } else {
    console.log(`Lighthouse of the board's page: no board and replay maker built in ${dirname(dirname(boardBinary))}`);
  }
}
server.close();
