// The board's page in Debian's Chromium, headless, against the real board on
// 127.0.0.1 serving the browser build under /play/.
//     node --test board/tests/page.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from '../../web/tests/node_modules/playwright-core/index.mjs';
import { accessibilityViolations, layoutShift, recordLayoutShifts } from '../../web/tests/checkers.mjs';
import { getJson, playerReplays, root, startBoard, tempFolder, upload } from './board.mjs';

// A run on each seed, and three more of each held back longer, for a table
// that fills more than its box.
const replays = playerReplays(3);
const folder = tempFolder('board-page');
let board, browser;

before(async () => {
  board = await startBoard(['--db', join(folder, 'page.sqlite'), '--web', join(root, 'build-web')]);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  await board?.stop();
  rmSync(folder, { recursive: true, force: true });
});

const markup = '<img src=x onerror=f()>';

// Opens a page that notes every error and every breach of the page's
// security policy (the browser refuses what the policy forbids, and says so).
async function watchedPage(options) {
  const page = await browser.newPage(options);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|policy breached/.test(message.text())) problems.push(message.text());
  });
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`policy breached: ${e.violatedDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`);
    });
  });
  return { page, problems };
}

// Plays the run its page watches to its end, from the first frames: the
// game holds its verdict on the screen until a key is pressed, a frame for
// each 8 passes and two seconds more.
async function watchedToItsEnd(watching, replay) {
  const passes = Number(/\nend (\d+) /.exec(replay.toString('latin1'))[1]);
  await watching.waitForFunction((frames) => (Module.zozerozPasses || 0) >= frames, Math.ceil(passes / 8) + 120, { timeout: 240000 });
  await watching.keyboard.press('Enter');
  await watching.waitForSelector('#ended:not([hidden])', { timeout: 30000 });
  return watching.textContent('#ended-text');
}

test('the page lists the runs, a name of markup as text, and its Watch link names the run and plays it on that one press, or from its cover', async () => {
  assert.equal((await upload(board, 'Ada', replays['player-seed-1'])).status, 201);
  assert.equal((await upload(board, markup, replays['player-seed-2'])).status, 201);
  const { page, problems } = await watchedPage({ viewport: { width: 1100, height: 900 } });
  const fetched = [];
  page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  await page.goto(board.url);
  await page.waitForSelector('#all tbody tr[data-id]');
  const rows = await page.$$eval('#all tbody tr', (trs) => trs.map((tr) => Array.from(tr.cells).map((td) => td.textContent)));
  assert.deepEqual(rows.map((r) => r[0]), ['1', '2']);
  assert.deepEqual(rows.map((r) => [r[1], r[3]]).sort(), [['Ada', '1'], [markup, '2']].sort(), 'each name beside its run\'s seed');
  assert.equal(await page.$$eval('#all img', (images) => images.length), 0, 'no element made of the name');
  assert.ok(!fetched.includes('/x'), 'no picture asked for by the name');
  assert.equal(await page.textContent('#curl'),
               `curl --data-binary @mission-20261216-135501.zzr '${board.url}api/runs?name=YOUR%20NAME'`, 'the board names itself');
  assert.deepEqual(problems, [], 'the board\'s page runs under its policy');

  // The run by its player, time and day as the board lists it.
  const [, name, time, seed, , uploaded] = rows[0];
  const named = `${name}\u2019s run in ${time}, on the board since ${uploaded.slice(0, 10)}`;
  const replay = replays[`player-seed-${seed}`];
  const link = await page.getAttribute('#all tbody tr:first-child a', 'href');
  await page.click('#all tbody tr:first-child a');
  const watching = page;
  await watching.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  assert.equal(await watching.isHidden('#cover'), true, 'no cover to press past');
  await watching.waitForFunction((named) => document.querySelector('header .controls').textContent.startsWith(named), named);
  assert.equal(await watching.$$eval('img', (images) => images.length), 0, 'no element made of the name');
  assert.equal(await watchedToItsEnd(watching, replay), 'The replay played as recorded, to its end.');
  assert.deepEqual(problems, [], 'the browser build runs under its policy');
  await page.close();

  // The link's address opened as it is: its cover names the run and offers
  // it alone, and left there for longer than the sounds' loading waits on a
  // silent browser, it still plays on one press once the viewer comes.
  const opened = await watchedPage({ viewport: { width: 1100, height: 900 } });
  await opened.page.goto(new URL(link, board.url).href);
  await opened.page.waitForFunction(() => document.getElementById('cover')?.dataset.ready === 'yes', null, { timeout: 30000 });
  await opened.page.waitForFunction(() => !document.getElementById('cover-about').hidden);
  assert.equal(await opened.page.textContent('#cover-about'), named);
  assert.equal(await opened.page.textContent('#watch-this'), `Watch ${named}`);
  assert.deepEqual(await Promise.all(['#watch-demo', '#watch-file'].map((b) => opened.page.isHidden(b))), [true, true],
                   'nothing else offered');
  await opened.page.waitForTimeout(15000);
  assert.equal(await opened.page.isHidden('#ended'), true, 'the link still waits on its cover');
  await opened.page.click('#watch-this');
  assert.equal(await watchedToItsEnd(opened.page, replay), 'The replay played as recorded, to its end.');
  assert.deepEqual(opened.problems, []);
  await opened.page.close();
});

test('the upload form shows the verdict of a good file and of a tampered one', async () => {
  const { page, problems } = await watchedPage();
  await page.goto(board.url);
  const files = mkdtempSync(join(tmpdir(), 'zozeroz-upload-'));
  const good = join(files, 'good.zzr'), bad = join(files, 'tampered.zzr');
  writeFileSync(good, replays['player-seed-3']);
  writeFileSync(bad, replays['player-seed-5'].toString('latin1').replace(/\nc 600 (\w)/, (l, d) => `\nc 600 ${d === '0' ? '1' : '0'}`), 'latin1');
  const codings = uploadsCodings(page);
  for (const [file, said] of [[good, /^Verified: Grace, \d+:\d\d\.\d\d, number \d on the board\.$/],
                              [bad, /^Not taken: the replay does not verify: the game differs from the recording at pass 600: /]]) {
    await page.fill('#name', 'Grace');
    await page.setInputFiles('#file', file);
    await page.click('#upload button');
    await page.waitForFunction(() => !/Verifying/.test(document.getElementById('verdict').textContent));
    assert.match(await page.textContent('#verdict'), said);
  }
  await page.waitForFunction(() => document.querySelectorAll('#all tbody tr[data-id]').length === 3);
  assert.deepEqual(await Promise.all(codings), ['gzip', 'gzip'], 'each upload sent gzip-compressed');
  assert.deepEqual(problems, []);
  rmSync(files, { recursive: true });
  await page.close();
});

// The Content-Encoding of each upload the page sends from now on, as the
// browser sent it.
function uploadsCodings(page) {
  const codings = [];
  page.on('request', (request) => {
    if (request.method() === 'POST') codings.push(request.allHeaders().then((headers) => headers['content-encoding']));
  });
  return codings;
}

// The game's page under /play/, where the game keeps its latest run holding
// the given replay before the game starts, as if the player had just flown it.
async function playedOnTheBoard(replay) {
  const { page, problems } = await watchedPage({ viewport: { width: 1000, height: 960 } });
  await page.addInitScript(`window.zozerozBeforeMain = (module) => {
    const folder = '/home/web_user/.local/share/zozeroz/replays';
    module.FS.mkdirTree(folder);
    module.FS.writeFile(folder + '/last.zzr', ${JSON.stringify(replay)});
  }`);
  await page.goto(board.url + 'play/');
  await page.waitForFunction(() => document.getElementById('cover').dataset.ready === 'yes', null, { timeout: 30000 });
  await page.click('#cover-text');
  await page.waitForFunction(() => (Module.zozerozPasses || 0) >= 10, null, { timeout: 60000 });
  return { page, problems };
}

test('the game\'s end screen submits a completed mission to the board and shows its verdict in the page', async () => {
  // A player's run, and the autopilot's (which the board does not take), each a completed mission.
  const autopilot = readFileSync(join(root, 'tests/replays/won-seed-4.zzr'), 'latin1');
  for (const [replay, said] of [[replays['player-seed-5'].toString('latin1'), /^On the board: number \d+ in \d+:\d\d\.\d\d\.$/],
                                [autopilot, /^Not taken: the autopilot flew this run \(its demo on seed 4\); the board takes players' runs$/]]) {
    const { page, problems } = await playedOnTheBoard(replay);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#submit:not([hidden])', { timeout: 30000 });
    assert.match(await page.textContent('#ended-time'), /^Mission completed in \d+:\d\d\.\d\d$/);
    await page.fill('#submit-name', 'Lin');
    const codings = uploadsCodings(page);
    await page.click('#submit button');
    await page.waitForFunction(() => /^(On the board|Not taken)/.test(document.getElementById('submit-verdict').textContent),
                               null, { timeout: 30000 });
    assert.match(await page.textContent('#submit-verdict'), said);
    assert.deepEqual(await Promise.all(codings), ['gzip'], 'sent gzip-compressed');
    assert.equal(new URL(page.url()).pathname, '/play/', 'the page stays');
    assert.equal(await page.isVisible('#ended'), true, 'the end screen stays');
    assert.deepEqual(problems, [], 'the page runs under its policy');
    await page.close();
  }
  const { body } = await getJson(board, 'api/runs');
  assert.deepEqual(body.runs.filter((run) => run.name === 'Lin').map((run) => run.seed), [5], 'the player\'s run on the board');
});

// The lists answered a second after they are asked for, as from a slow board:
// the page is painted long before its tables fill.
const slowLists = (page) => page.route(/\/api\/runs\?/, (route) => setTimeout(() => route.continue(), 1000));

test('the page with its tables filled passes axe\'s checks on a phone and a desktop, and nothing moves as the tables fill', async () => {
  for (const [key, replay] of Object.entries(replays))
    if (/^player-seed-\d-\d$/.test(key)) assert.equal((await upload(board, `Pilot ${key.slice(12)}`, replay)).status, 201, key);
  for (const viewport of [{ width: 360, height: 740 }, { width: 1350, height: 940 }]) {
    const { page, problems } = await watchedPage({ viewport });
    await page.addInitScript(recordLayoutShifts);
    await slowLists(page);
    await page.goto(board.url);
    await page.waitForFunction(() => document.querySelectorAll('#all tbody tr[data-id]').length >= 12 &&
                               document.querySelector('#daily tbody tr'));
    const where = `at ${viewport.width} x ${viewport.height}`;
    assert.deepEqual(await accessibilityViolations(page), [], where);
    assert.ok(await layoutShift(page) < 0.1, `layout shift ${await layoutShift(page)} ${where}`);
    const boxes = await page.evaluate(() => ({
      page: document.scrollingElement.scrollWidth,
      tables: Array.from(document.querySelectorAll('.runs'), (box) => ({
        fits: box.getBoundingClientRect().right <= innerWidth,
        scrolls: box.scrollHeight > box.clientHeight,
      })),
    }));
    assert.ok(boxes.page <= viewport.width, `the page itself is ${boxes.page} px wide ${where}`);
    assert.deepEqual(boxes.tables[0], { fits: true, scrolls: true }, `the full table scrolls in its own box ${where}`);
    assert.equal(boxes.tables[1].fits, true, where);
    assert.deepEqual(problems, [], where);
    await page.close();
  }
});
