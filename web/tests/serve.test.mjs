// The static server of make web-serve: what it sends for each file and each
// client, and what it does with requests a browser would never send (it
// answers each with an error and goes on serving).
//     node --test web/tests/serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, mkdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { boardOrigin, serve } from '../serve.mjs';
import { answersConditionals } from './conditional.mjs';
import { boardBinary, makereplays, playerReplays, startBoard } from '../../board/tests/board.mjs';

// A page folder with a sibling whose name starts the same, holding a secret.
const top = mkdtempSync(join(tmpdir(), 'zozeroz-serve-'));
const page = join(top, 'build-web');
mkdirSync(page);
mkdirSync(join(top, 'build-web-secret'));
writeFileSync(join(page, 'index.html'), 'the page');
writeFileSync(join(top, 'build-web-secret', 'key.txt'), 'secret');
writeFileSync(join(top, 'outside.txt'), 'secret');

// The page's files as the build writes them: some with their smaller forms
// beside them, one (a picture) with none, one form whose file is not there,
// and one form older than its file (the file changed by hand since).
const script = Buffer.from('var game = "the game";\n'.repeat(200));
const files = {
  'index.0123abcd.js': script,
  'sw.js': Buffer.from('self.addEventListener("fetch", () => {});\n'.repeat(50)),
  'manifest.webmanifest': Buffer.from(JSON.stringify({ name: 'ZOZEROZ 1', icons: [] }, null, 2).repeat(20)),
  'zozeroz-64.0123abcd.png': Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]),
  'stale.css': Buffer.from('body { color: red; }\n'.repeat(50)),
};
for (const [name, bytes] of Object.entries(files)) writeFileSync(join(page, name), bytes);
for (const name of ['index.0123abcd.js', 'sw.js', 'manifest.webmanifest', 'stale.css']) {
  writeFileSync(join(page, name + '.br'), brotliCompressSync(files[name]));
  writeFileSync(join(page, name + '.gz'), gzipSync(files[name]));
}
writeFileSync(join(page, 'gone.js.br'), brotliCompressSync(script));
// The forms written at noon, the file changed an hour later.
const written = new Date('2026-12-16T12:00:00Z'), changed = new Date('2026-12-16T13:00:00Z');
for (const form of ['stale.css.br', 'stale.css.gz']) utimesSync(join(page, form), written, written);
utimesSync(join(page, 'stale.css'), changed, changed);

let server;
before(async () => { server = await serve(page); });
after(() => { server.close(); rmSync(top, { recursive: true }); });

// Sends a request exactly as written (no client library tidies it up, nor
// adds an Accept-Encoding of its own) and resolves to the status, the
// headers by lower-case name and the body's bytes; to the page's server, or
// to another at `to`, with a body where one is given.
function ask(target, headers = {}, method = 'GET', { to = server, body = null } = {}) {
  return new Promise((done, fail) => {
    const socket = connect(to.address().port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      const answer = Buffer.concat(chunks);
      const end = answer.indexOf('\r\n\r\n');
      const [statusLine, ...lines] = answer.subarray(0, end).toString('latin1').split('\r\n');
      const heard = {};
      for (const line of lines) heard[line.slice(0, line.indexOf(':')).toLowerCase()] = line.slice(line.indexOf(':') + 1).trim();
      done({ status: Number(statusLine.split(' ')[1]), headers: heard, bytes: answer.subarray(end + 4), body: answer.subarray(end + 4).toString() });
    });
    socket.on('error', fail);
    const lines = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
    socket.write(`${method} ${target} HTTP/1.0\r\nHost: 127.0.0.1\r\n${lines}\r\n`);
    if (body) socket.write(body);
  });
}

// The body as the client reads it, by its Content-Encoding.
const decoded = (answer) => ({ br: brotliDecompressSync, gzip: gunzipSync }[answer.headers['content-encoding']] || ((b) => b))(answer.bytes);

const forever = 'public, max-age=31536000, immutable';

test('each file goes out in the smallest form the client reads, with its own type, and kept as long as its name says', async () => {
  const cases = [
    // path, Accept-Encoding (or none), the form sent, type, Cache-Control
    ['/index.0123abcd.js', 'gzip, deflate, br, zstd', 'br', 'text/javascript', forever],
    ['/index.0123abcd.js', 'gzip', 'gzip', 'text/javascript', forever],
    ['/index.0123abcd.js', 'x-gzip;q=0.5', 'gzip', 'text/javascript', forever],
    ['/index.0123abcd.js', 'br;q=0, gzip', 'gzip', 'text/javascript', forever],
    ['/index.0123abcd.js', 'br;q=0, gzip;q=0.000', undefined, 'text/javascript', forever],
    ['/index.0123abcd.js', '*', 'br', 'text/javascript', forever],
    ['/index.0123abcd.js', '*;q=0, identity', undefined, 'text/javascript', forever],
    ['/index.0123abcd.js', 'identity', undefined, 'text/javascript', forever],
    ['/index.0123abcd.js', null, undefined, 'text/javascript', forever],
    ['/sw.js', 'br, gzip', 'br', 'text/javascript', 'no-cache'],
    ['/manifest.webmanifest', 'gzip', 'gzip', 'application/manifest+json', 'no-cache'],
    ['/zozeroz-64.0123abcd.png', 'br, gzip', undefined, 'image/png', forever],
    ['/stale.css', 'br, gzip', undefined, 'text/css', 'no-cache'],
    ['/', 'br', undefined, 'text/html; charset=utf-8', 'no-cache'],
  ];
  for (const [path, accept, form, type, cacheControl] of cases) {
    const answer = await ask(path, accept === null ? {} : { 'Accept-Encoding': accept });
    const what = `${path} with ${accept}`;
    assert.equal(answer.status, 200, what);
    assert.equal(answer.headers['content-encoding'], form, what);
    assert.equal(answer.headers['content-type'], type, what);
    assert.equal(answer.headers['cache-control'], cacheControl, what);
    assert.equal(answer.headers.vary, 'Accept-Encoding', what);
    assert.equal(Number(answer.headers['content-length']), answer.bytes.length, what);
    const original = path === '/' ? Buffer.from('the page') : files[path.slice(1)];
    assert.ok(decoded(answer).equals(original), `${what}: the file's own bytes`);
  }
  const head = await ask('/index.0123abcd.js', { 'Accept-Encoding': 'br' }, 'HEAD');
  assert.equal(head.bytes.length, 0);
  assert.equal(head.headers['content-length'], String((await ask('/index.0123abcd.js', { 'Accept-Encoding': 'br' })).bytes.length));
});

test('a client that holds the file as it is gets a 304, each form under its own tag', async () => {
  await answersConditionals(ask, '/sw.js', {
    commas: 10000,
    more: (modified) => [[{ 'If-Modified-Since': modified + ' '.repeat(100) + 'x' }, 200]],
  });
});

test('the smaller forms are no way to a file: never asked for by name, nor sent for a file that is not there', async () => {
  for (const target of ['/index.0123abcd.js.br', '/index.0123abcd.js.gz', '/sw.js.br', '/gone.js.br', '/gone.js',
                        '/index.0123abcd.js%2ebr', '/..%2fbuild-web%2fsw.js.gz']) {
    for (const accept of ['br, gzip', 'identity']) {
      const answer = await ask(target, { 'Accept-Encoding': accept });
      assert.ok([403, 404].includes(answer.status), `${target} with ${accept}: ${answer.status}`);
      assert.equal(answer.headers['content-encoding'], undefined, target);
    }
  }
});

test('hostile Accept-Encoding and conditional headers are read within bounds, and the server goes on', async () => {
  const hostile = [
    { 'Accept-Encoding': 'br;q=' + '9'.repeat(8000) },
    { 'Accept-Encoding': ';'.repeat(8000) + 'br' },
    { 'Accept-Encoding': 'br;q=NaN, gzip;q=Infinity, *;q=-1' },
    { 'Accept-Encoding': '\u00ff\u00fe, br\t;\tq=1' },
    { 'If-None-Match': 'W/'.repeat(4000) },
    { 'If-Modified-Since': '9'.repeat(8000) },
  ];
  for (const headers of hostile) {
    const answer = await ask('/index.0123abcd.js', headers);
    assert.equal(answer.status, 200, JSON.stringify(headers).slice(0, 60));
    assert.ok(decoded(answer).equals(script), JSON.stringify(headers).slice(0, 60));
  }
  assert.equal((await ask('/')).body, 'the page');
});

test('a bad request gets its error and the server goes on', async () => {
  // A path outside the folder may be refused (403) or, once the URL's own
  // dot segments are resolved, not found in it (404); never served.
  const outside = [403, 404];
  const cases = [
    ['/%E0%A4%A', [400]],
    ['/%', [400]],
    ['/../outside.txt', outside],
    ['/%2e%2e/outside.txt', outside],
    ['/..%2fbuild-web-secret/key.txt', [403]],
    ['/%2e%2e%2fbuild-web-secret%2fkey.txt', [403]],
    ['/..%2f..%2f..%2f..%2fetc/passwd', [403]],
    ['/index.html%00.png', [403]],
    ['/missing.js', [404]],
  ];
  for (const [target, statuses] of cases) {
    const answer = await ask(target);
    assert.ok(statuses.includes(answer.status), `${target}: ${answer.status}`);
    assert.doesNotMatch(answer.body, /secret/, target);
    const page = await ask('/');
    assert.deepEqual([page.status, page.body], [200, 'the page'], `after ${target}`);
  }
});

test('a request that is not HTTP gets a 400 and the server goes on', async () => {
  const answer = await new Promise((done) => {
    const socket = connect(server.address().port, '127.0.0.1');
    let text = '';
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('end', () => done(text));
    socket.write('\x00\x01 nonsense\r\n\r\n');
  });
  assert.match(answer, /^HTTP\/1\.1 400/);
  assert.equal((await ask('/')).status, 200);
});

// make web-serve BOARD=: the page's /health and /api/ go to the board, the
// rest is the page's folder as ever.

// A server on 127.0.0.1 standing for a board that misbehaves, as the real
// one never does: `answer(request, response)` says how. It keeps the
// headers of the requests it was sent.
async function standIn(answer) {
  const heard = [];
  const board = createServer((request, response) => {
    heard.push(request.headers);
    answer(request, response);
  });
  await new Promise((done) => board.listen(0, '127.0.0.1', done));
  return { board, heard, origin: `http://127.0.0.1:${board.address().port}` };
}

// The page's server passing on to `origin`, within small bounds.
const passingOn = (origin, bounds = { seconds: 1, bytes: 4096 }) => serve(page, 0, {}, { board: origin, bounds });

test('--board names a board by its origin alone', () => {
  const cases = [
    ['http://127.0.0.1:8850', 'http://127.0.0.1:8850'],
    ['http://127.0.0.1:8850/', 'http://127.0.0.1:8850'],
    ['https://board.example.org', 'https://board.example.org'],
    ['http://127.0.0.1:8850/api/', null],
    ['http://127.0.0.1:8850/?board=all', null],
    ['http://user:secret@127.0.0.1:8850', null],
    ['ftp://127.0.0.1', null],
    ['127.0.0.1:8850', null],
    ['', null],
    ['http://' + 'a'.repeat(300) + '.org', null],
  ];
  for (const [given, origin] of cases) assert.equal(boardOrigin(given), origin, given.slice(0, 40));
});

test('a real board\'s /health and /api/ pass through, an upload from the page with them, and the page\'s files stay the page\'s',
     { skip: ![boardBinary, makereplays].every(existsSync) && 'no board and replay maker built (ZOZEROZ_BOARD=ON, ZOZEROZ_TOOLS=ON)' }, async () => {
  const folder = mkdtempSync(join(tmpdir(), 'zozeroz-serve-board-'));
  const board = await startBoard(['--db', join(folder, 'board.sqlite')]);
  const proxy = await serve(page, 0, {}, { board: boardOrigin(board.url) });
  try {
    const health = await ask('/health', {}, 'GET', { to: proxy });
    assert.equal(health.status, 200);
    assert.equal(JSON.parse(health.body).board, 'zozeroz-board');
    // Sent as the page sends it, from its own origin (which is the page's
    // server, not the board) and compressed.
    const replay = gzipSync(playerReplays()['player-seed-3']);
    const uploaded = await ask('/api/runs?name=ADA', {
      'Origin': `http://127.0.0.1:${proxy.address().port}`, 'Content-Type': 'application/octet-stream',
      'Content-Encoding': 'gzip', 'Content-Length': replay.length, 'Cookie': 'secret=1',
    }, 'POST', { to: proxy, body: replay });
    assert.equal(uploaded.status, 201, uploaded.body);
    const listed = await ask('/api/runs?board=all&limit=10', { 'Accept-Encoding': 'gzip' }, 'GET', { to: proxy });
    assert.equal(listed.status, 200);
    assert.deepEqual(JSON.parse(decoded(listed)).runs.map((run) => [run.rank, run.name]), [[1, 'ADA']]);
    const id = JSON.parse(decoded(listed)).runs[0].id;
    const fetched = await ask(`/api/runs/${id}/replay`, { 'Accept-Encoding': 'gzip' }, 'GET', { to: proxy });
    assert.equal(fetched.status, 200);
    assert.ok(decoded(fetched).equals(gunzipSync(replay)), 'the replay as uploaded');
    assert.equal((await ask('/', {}, 'GET', { to: proxy })).body, 'the page');
    assert.equal((await ask('/apis', {}, 'GET', { to: proxy })).status, 404, 'only /api/ itself is the board\'s');
  } finally {
    proxy.close();
    await board.stop();
    rmSync(folder, { recursive: true });
  }
});

test('what passes to the board names the board as its host, and neither the page\'s origin nor its cookies', async () => {
  const { board, heard, origin } = await standIn((request, response) => response.end('{}'));
  const proxy = await passingOn(origin);
  try {
    await ask('/api/runs', { 'Origin': 'http://127.0.0.1:8840', 'Cookie': 'secret=1', 'Accept-Encoding': 'gzip' }, 'GET',
              { to: proxy });
    assert.equal(heard[0].host, new URL(origin).host);
    assert.equal(heard[0].origin, undefined);
    assert.equal(heard[0].cookie, undefined);
    assert.equal(heard[0]['accept-encoding'], 'gzip');
  } finally {
    proxy.close();
    board.close();
  }
});

test('a board that is away, slow or answers too much, and a request too large for it, cost an error within bounds', async () => {
  const huge = Buffer.alloc(64 * 1024, 'x');
  const boards = {
    // Says its length, too large, before any of it.
    declared: await standIn((request, response) => response.writeHead(200, { 'Content-Length': huge.length }).end(huge)),
    // Sends it in pieces with no length said.
    streamed: await standIn((request, response) => {
      response.writeHead(200);
      for (let at = 0; at < huge.length; at += 1024) response.write(huge.subarray(at, at + 1024));
      response.end();
    }),
    // Takes the request and never answers.
    silent: await standIn(() => {}),
    // Answers its headers and then nothing.
    stalled: await standIn((request, response) => response.writeHead(200, { 'Content-Length': 100 }).write('x')),
    taking: await standIn((request, response) => { request.resume(); request.on('end', () => response.end('{}')); }),
  };
  const away = await standIn(() => {});
  await new Promise((done) => away.board.close(done));
  const cases = [
    // board, method, body, the status, what the answer holds at most
    [boards.declared, 'GET', null, 502, 200],
    [boards.streamed, 'GET', null, 200, 4096 + 1024],
    [boards.silent, 'GET', null, 504, 200],
    [boards.stalled, 'GET', null, 200, 100],
    [boards.taking, 'POST', Buffer.alloc(5000), 413, 200],
    [boards.taking, 'POST', Buffer.alloc(1000), 200, 200],
    [away, 'GET', null, 502, 200],
  ];
  try {
    for (const [{ origin }, method, body, status, most] of cases) {
      const proxy = await passingOn(origin);
      const what = `${method} to the board at ${origin}`;
      const headers = body ? { 'Content-Length': body.length } : {};
      const answer = await ask('/api/runs', headers, method, { to: proxy, body });
      assert.equal(answer.status, status, what);
      assert.ok(answer.bytes.length <= most, `${what}: ${answer.bytes.length} bytes`);
      if (status === 200 && most > 200) assert.ok(answer.bytes.length < huge.length, `${what}: cut`);
      proxy.close();
    }
    // A request too large that does not say so is cut as it comes.
    const proxy = await passingOn(boards.taking.origin);
    const chunked = await new Promise((done) => {
      const socket = connect(proxy.address().port, '127.0.0.1');
      let text = '';
      socket.on('data', (chunk) => { text += chunk; });
      socket.on('close', () => done(text));
      socket.on('error', () => {});
      socket.write('POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n');
      for (let i = 0; i < 8; ++i) socket.write('400\r\n' + 'x'.repeat(1024) + '\r\n');
      socket.write('0\r\n\r\n');
    });
    proxy.close();
    assert.match(chunked, /^HTTP\/1\.1 413/);
  } finally {
    for (const { board } of Object.values(boards)) board.close();
  }
});
