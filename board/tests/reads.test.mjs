// Reads as the real board answers them from what it keeps: each answer in
// the form the client reads under a tag of its own, a 304 for a client that
// holds it, a stored run in the next answer at once, another board's run on
// a shared PostgreSQL within moments, through a lost connection too, and
// a stranger's many distinct queries held to the bytes the board keeps.
//     node --test board/tests/reads.test.mjs
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { exchange, playerReplays, readAnswers, startBoard, tempFolder, throwawayPostgres, upload } from './board.mjs';

const replays = Object.values(playerReplays(2));
const folder = tempFolder('reads');
after(() => rmSync(folder, { recursive: true, force: true }));

// One request exactly as written, with the given headers, and its answer.
async function ask(board, target, headers = {}, method = 'GET') {
  const lines = [`${method} ${target} HTTP/1.1`, 'Host: board.test', 'Connection: close',
                 ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`)];
  const [answer] = readAnswers(await exchange(board, `${lines.join('\r\n')}\r\n\r\n`), [method === 'HEAD']);
  return answer;
}

const decoded = (answer) => ({ br: brotliDecompressSync, gzip: gunzipSync }[answer.headers['content-encoding']] || ((b) => b))(answer.bytes);

// An answer made by a query says how long the query took; a kept one made none.
const wasKept = (answer) => answer.headers['server-timing'] === undefined;

// Asks until `done` holds of the answer, and gives that answer; a board
// that never gets there fails the test when the tries run out.
async function askUntil(board, target, done, what) {
  for (let tries = 0; tries < 200; ++tries) {
    const answer = await ask(board, target);
    if (done(answer)) return answer;
    await new Promise((wait) => setTimeout(wait, 50));
  }
  throw new Error(`the board never came to ${what}`);
}

const listed = (answer, id) => JSON.parse(answer.body).runs.some((run) => run.id === id);

test('each read is kept in every form under its own tag, a client that holds it gets a 304, and a stored run is in the next answer', async () => {
  const board = await startBoard(['--db', join(folder, 'kept.sqlite'), '--uploads-per-minute', '1000']);
  try {
    const first = await upload(board, 'Kept', replays[0]);
    assert.equal(first.status, 201);
    const reads = ['/api/runs?board=all&limit=50', `/api/runs/${first.body.id}`, '/', '/board.js', '/board.css'];
    const forms = [
      // Accept-Encoding, the form sent
      ['gzip, deflate, br', 'br'],
      ['gzip', 'gzip'],
      ['br;q=0, *', 'gzip'],
      [undefined, undefined],
      ['br;q=0, gzip;q=0', undefined],
    ];
    for (const target of reads) {
      const plain = (await ask(board, target)).bytes;
      const tags = new Set();
      for (const [accept, form] of forms) {
        const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
        const what = `${target} read as ${accept}`;
        const once = await ask(board, target, headers);
        const again = await ask(board, target, headers);
        assert.equal(once.status, 200, what);
        assert.equal(again.headers.etag, once.headers.etag, `${what}: one answer, one tag`);
        assert.ok(wasKept(again), `${what}: answered the second time from what the board keeps`);
        assert.equal(once.headers['content-encoding'], form, what);
        assert.equal(once.headers.vary, 'Accept-Encoding', what);
        assert.equal(once.headers['cache-control'], 'no-cache', what);
        assert.ok(decoded(once).equals(plain), `${what}: the same bytes in every form`);
        tags.add(once.headers.etag);
        const held = await ask(board, target, { ...headers, 'If-None-Match': `"other", ${once.headers.etag}` });
        assert.equal(held.status, 304, what);
        assert.equal(held.bytes.length, 0, what);
        assert.equal(held.headers.etag, once.headers.etag, what);
        const head = await ask(board, target, headers, 'HEAD');
        assert.equal(head.headers['content-length'], String(once.bytes.length), `${what}: HEAD`);
      }
      assert.equal(tags.size, 3, `${target}: each form its own tag`);
    }

    // The list and the run's page as they are kept, then a faster run stored.
    const list = '/api/runs?board=all&limit=50';
    const runPage = `/api/runs/${first.body.id}`;
    const before = { list: await ask(board, list), run: await ask(board, runPage) };
    assert.ok(wasKept(before.list) && wasKept(before.run));
    const stored = await Promise.all(replays.slice(1).map((replay, i) => upload(board, `Next ${i}`, replay)));
    assert.ok(stored.every((answer) => answer.status === 201));
    const after = { list: await ask(board, list), run: await ask(board, runPage) };
    assert.ok(stored.every((answer) => listed(after.list, answer.body.id)), 'every run stored is in the next list');
    assert.notEqual(after.list.headers.etag, before.list.headers.etag);
    const ahead = stored.filter((answer) => answer.body.time < first.body.time).length;
    assert.equal(JSON.parse(after.run.body).rank, 1 + ahead, 'the run\'s page gives its rank among them');
    assert.equal((await ask(board, list, { 'If-None-Match': before.list.headers.etag })).status, 200,
                 'a client holding the list from before the runs is sent the new one');

    // What is never kept: a replay, /health, a refusal.
    for (const target of [`${runPage}/replay`, '/health', '/api/runs?limit=0', '/api/runs/999999']) {
      await ask(board, target);
      const answer = await ask(board, target);
      assert.equal(answer.headers.etag, undefined, target);
      assert.equal(answer.headers['cache-control'], 'no-store', target);
    }
  } finally {
    await board.stop();
  }
});

// The board's resident memory, in MB.
const residentMegabytes = (board) => Number(/^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${board.child.pid}/status`, 'utf8'))[1]) / 1024;

test('a stranger\'s many distinct queries cost the board no more than the bytes of answers it keeps', async () => {
  const board = await startBoard(['--db', join(folder, 'many.sqlite'), '--kept-answers', String(1 << 20)]);
  try {
    assert.equal((await upload(board, 'Many', replays[0])).status, 201);
    // Each query names something the board reads nothing of, and is kept
    // under a key as long as the request's header allows: 6,000 of them
    // kept whole would hold over 70 MB.
    const junk = 'x'.repeat(6000);
    let next = 0;
    const queries = (count) => Promise.all(Array.from({ length: 8 }, async () => {
      for (let i = next++; i < count; i = next++) {
        const response = await fetch(`${board.url}api/runs?board=all&limit=100&n=${i}&junk=${junk}`);
        assert.equal(response.status, 200);
        await response.arrayBuffer();
      }
    }));
    await queries(1000);
    const settled = residentMegabytes(board);
    await queries(6000);
    const grown = residentMegabytes(board) - settled;
    assert.ok(grown < 20, `the board grew by ${grown.toFixed(1)} MB over 5,000 queries more`);
    // It keeps answers still: the latest, not the first.
    const target = `/api/runs?board=all&limit=100&n=5999&junk=${junk}`;
    assert.ok(wasKept(await ask(board, target)), 'the latest query is kept');
    assert.ok(!wasKept(await ask(board, `/api/runs?board=all&limit=100&n=0&junk=${junk}`)), 'the first is forgotten');
  } finally {
    await board.stop();
  }
});

test('on PostgreSQL: a run stored through one board is in another\'s answer within moments, and so after it lost its database connection', async (t) => {
  const postgres = await throwawayPostgres();
  if (!postgres) {
    t.skip('PostgreSQL is not installed here (Debian\'s postgresql package)');
    return;
  }
  const boards = [];
  try {
    for (let i = 0; i < 2; ++i) boards.push(await startBoard(['--db', postgres.url, '--uploads-per-minute', '1000']));
    const [storing, reading] = boards;
    const list = '/api/runs?board=all&limit=50';
    // Stores a run through one board and gives the moments until the other's list holds it.
    const heard = async (replay, what) => {
      await askUntil(reading, list, wasKept, `${what}: keep its list`);
      const began = performance.now();
      const stored = await upload(storing, 'Elsewhere', replay);
      assert.equal(stored.status, 201, what);
      await askUntil(reading, list, (answer) => listed(answer, stored.body.id), `${what}: list the other board's run`);
      t.diagnostic(`${what}: the other board's list held the run ${(performance.now() - began).toFixed(0)} ms after it was sent`);
    };
    await heard(replays[0], 'listening from the start');
    // The database ends the reading board's listening connection.
    const psql = join(process.env.ZOZEROZ_PSQL_BIN || '/usr/bin', 'psql');
    const ended = spawnSync(psql, [postgres.url, '-Atc',
      'SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE \'LISTEN %\''], { encoding: 'utf8' });
    assert.equal(ended.stdout.trim(), 't\nt', `both boards' listening connections ended: ${ended.stderr}`);
    const stored = await upload(storing, 'While deaf', replays[1]);
    assert.equal(stored.status, 201);
    await askUntil(reading, list, (answer) => listed(answer, stored.body.id), 'list a run stored as it lost its connection');
    await heard(replays[2], 'listening again');
    assert.match(reading.said(), /lost the database it hears other boards' runs through/);
  } finally {
    for (const b of boards) await b.stop();
    postgres.stop();
  }
});
