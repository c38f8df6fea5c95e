// The browser build against a bare page in the same headless Chromium: the
// CPU a pass of the whole browser (its browser, renderer and GPU processes
// added up), the time from opening the page to the first title frame, and the
// sizes of the files a host serves.
//     node web/bench.mjs [build-web] [seconds]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from './tests/node_modules/playwright-core/index.mjs';
import { serve } from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const web = resolve(process.argv[2] || join(root, 'build-web'));
const seconds = Number(process.argv[3] || 10);
const tick = 100; // clock ticks a second, as /proc counts them

// CPU seconds of everything this process started: the browser it launched.
function browserCpu() {
  return treeCpu(process.pid) - ownCpu();
}

function ownCpu() {
  const fields = readFileSync('/proc/self/stat', 'utf8').replace(/^.*\) /, '').split(' ');
  return (Number(fields[11]) + Number(fields[12])) / tick;
}

// CPU seconds of a process and everything it started.
function treeCpu(pid) {
  const children = {};
  let total = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      (children[fields[1]] ||= []).push({ pid: entry, cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch { /* gone */ }
  }
  const visit = (p) => (children[p] || []).forEach((child) => { total += child.cpu; visit(child.pid); });
  total += Number(readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ').slice(11, 13)
    .reduce((a, b) => a + Number(b), 0)) / tick;
  visit(String(pid));
  return total;
}

const server = await serve(web, 0, { '/ref/': root });
const address = `http://127.0.0.1:${server.address().port}/`;

async function measure(name, url, start, count) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
  const page = await browser.newPage({ viewport: { width: 1000, height: 960 } });
  const opened = Date.now();
  await page.goto(url);
  const firstFrame = await start(page) - opened;
  await page.waitForTimeout(2000);
  const cpu0 = browserCpu(), frames0 = await count(page);
  await page.waitForTimeout(seconds * 1000);
  const cpu = browserCpu() - cpu0, frames = (await count(page)) - frames0;
  await browser.close();
  console.log(`${name}: ${(1000 * cpu / frames).toFixed(2)} ms CPU a frame, ${(frames / seconds).toFixed(1)} frames a second` +
              (firstFrame >= 0 ? `, first frame ${firstFrame} ms after opening` : ''));
  return cpu / frames;
}

const game = await measure('game', address, async (page) => {
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  await page.click('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) > 0);
  const first = Date.now();
  await page.keyboard.press('Enter');
  return first;
}, (page) => page.evaluate(() => Module.zozerozPasses));
const bare = await measure('bare page', `${address}ref/web/bare.html`, async () => -1e15,
                           (page) => page.evaluate(() => window.frames_));
console.log(`game / bare page: ${(game / bare).toFixed(2)} (goal: 2 or less)`);

// What restoring the player's files from IndexedDB adds to the start: the time
// from opening the page to its cover being ready, with a stored replay folder
// to restore, against a browser that refuses storage (and so restores
// nothing), each in a fresh browser, alternately.
async function toCover(refuse, replays) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'] });
  const page = await browser.newPage();
  if (replays) {
    // A first visit stores the replays; the second, timed, restores them.
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
    await page.evaluate(async (count) => {
      const text = await (await fetch('/ref/tests/replays/won-seed-4.zzr')).text();
      Module.FS.mkdirTree('/home/web_user/.local/share/zozeroz/replays');
      for (let i = 0; i < count; ++i) Module.FS.writeFile(`/home/web_user/.local/share/zozeroz/replays/mission-${i}.zzr`, text);
      await new Promise((done) => Module.FS.syncfs(false, done));
    }, replays);
  }
  if (refuse) await page.addInitScript(() => { indexedDB.open = () => { throw new Error('refused'); }; });
  const opened = Date.now();
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes');
  const ready = Date.now() - opened;
  await browser.close();
  return ready;
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const replays of [0, 10]) {
  const stored = [], none = [];
  for (let round = 0; round < 5; ++round) {
    stored.push(await toCover(false, replays));
    none.push(await toCover(true, replays));
  }
  console.log(`cover ready with ${replays} stored replays: ${median(stored)} ms restoring, ${median(none)} ms without storage ` +
              `(median of 5; all: ${stored.join(' ')} / ${none.join(' ')})`);
}
for (const file of readdirSync(web).sort())
  console.log(`${file}: ${statSync(join(web, file)).size} bytes`);
server.close();
