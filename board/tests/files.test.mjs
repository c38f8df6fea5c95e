// The browser build's files as the real board serves them under /play/: in
// the smallest form each client reads, kept as long as their names say, a
// 304 for a client that holds them already; and hostile headers read within
// bounds, the smaller forms no way around anything.
//     node --test board/tests/files.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { exchange, readAnswers, startBoard, tempFolder } from './board.mjs';
import { answersConditionals } from '../../web/tests/conditional.mjs';

// A page folder as the build writes it: files with their smaller forms
// beside them, a picture with none, a form whose file is not there, and a
// form older than its file (the file changed by hand since).
const folder = tempFolder('files');
const files = {
  'index.html': Buffer.from('<!doctype html><title>the game</title>\n'.repeat(20)),
  'index.0123abcd.js': Buffer.from('var game = "the game";\n'.repeat(200)),
  'sw.js': Buffer.from('self.addEventListener("fetch", () => {});\n'.repeat(50)),
  'manifest.webmanifest': Buffer.from(JSON.stringify({ name: 'ZOZEROZ 1', icons: [] }, null, 2).repeat(20)),
  'zozeroz-64.0123abcd.png': Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]),
  'stale.css': Buffer.from('body { color: red; }\n'.repeat(50)),
};
for (const [name, bytes] of Object.entries(files)) {
  writeFileSync(join(folder, name), bytes);
  if (name.endsWith('.png')) continue;
  writeFileSync(join(folder, name + '.br'), brotliCompressSync(bytes));
  writeFileSync(join(folder, name + '.gz'), gzipSync(bytes));
}
writeFileSync(join(folder, 'gone.js.br'), brotliCompressSync(files['index.0123abcd.js']));
// The forms written at noon, the file changed an hour later.
const written = new Date('2026-12-16T12:00:00Z'), changed = new Date('2026-12-16T13:00:00Z');
for (const form of ['stale.css.br', 'stale.css.gz']) utimesSync(join(folder, form), written, written);
utimesSync(join(folder, 'stale.css'), changed, changed);

let board;
before(async () => { board = await startBoard(['--db', join(folder, 'files.sqlite'), '--web', folder]); });
after(async () => {
  await board?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// One request exactly as written, with the given headers, and its answer.
async function ask(target, headers = {}, method = 'GET') {
  const lines = [`${method} ${target} HTTP/1.1`, 'Host: board.test', 'Connection: close',
                 ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`)];
  const [answer] = readAnswers(await exchange(board, `${lines.join('\r\n')}\r\n\r\n`), [method === 'HEAD']);
  return answer;
}

const decoded = (answer) => ({ br: brotliDecompressSync, gzip: gunzipSync }[answer.headers['content-encoding']] || ((b) => b))(answer.bytes);
const forever = 'public, max-age=31536000, immutable';

test('each file goes out in the smallest form the client reads, with its own type, and kept as long as its name says', async () => {
  const cases = [
    // path, Accept-Encoding (or none), the form sent, type, Cache-Control
    ['/play/', 'gzip, deflate, br, zstd', 'br', 'text/html; charset=utf-8', 'no-cache'],
    ['/play/index.html', 'gzip', 'gzip', 'text/html; charset=utf-8', 'no-cache'],
    ['/play/index.html', null, undefined, 'text/html; charset=utf-8', 'no-cache'],
    ['/play/index.0123abcd.js', 'br;q=0, gzip', 'gzip', 'text/javascript', forever],
    ['/play/index.0123abcd.js', 'br;q=0, gzip;q=0.000', undefined, 'text/javascript', forever],
    ['/play/index.0123abcd.js', '*', 'br', 'text/javascript', forever],
    ['/play/index.0123abcd.js', '*;q=0, identity', undefined, 'text/javascript', forever],
    ['/play/sw.js', 'br', 'br', 'text/javascript', 'no-cache'],
    ['/play/manifest.webmanifest', 'x-gzip', 'gzip', 'application/manifest+json', 'no-cache'],
    ['/play/zozeroz-64.0123abcd.png', 'br, gzip', undefined, 'image/png', forever],
    ['/play/stale.css', 'br, gzip', undefined, 'text/css', 'no-cache'],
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
    const name = path === '/play/' ? 'index.html' : path.slice('/play/'.length);
    assert.ok(decoded(answer).equals(files[name]), `${what}: the file's own bytes`);
  }
  const head = await ask('/play/index.0123abcd.js', { 'Accept-Encoding': 'br' }, 'HEAD');
  assert.equal(head.headers['content-length'], String(brotliCompressSync(files['index.0123abcd.js']).length));
  assert.equal(head.headers['content-encoding'], 'br');

  // The board's answers that it does not keep for reads (board/tests/reads.test.mjs)
  // are never kept by a client either, whatever it reads.
  for (const path of ['/health', '/api/runs/nothing']) {
    const answer = await ask(path, { 'Accept-Encoding': 'br, gzip' });
    assert.equal(answer.headers['cache-control'], 'no-store', path);
    assert.equal(answer.headers['content-encoding'], undefined, path);
  }
});

test('the game\'s page lets its service worker and its manifest load', async () => {
  const policy = (await ask('/play/', { 'Accept-Encoding': 'br' })).headers['content-security-policy'];
  assert.match(policy, /worker-src 'self'/);
  assert.match(policy, /manifest-src 'self'/);
  assert.equal((await ask('/play/sw.js')).headers['content-security-policy'], undefined, 'a script needs no policy of its own');
});

test('a client that holds the file as it is gets a 304, each form under its own tag', async () => {
  const tag = await answersConditionals(ask, '/play/', { commas: 7000 });
  const head = await ask('/play/', { 'Accept-Encoding': 'br', 'If-None-Match': tag }, 'HEAD');
  assert.equal(head.status, 304);
});

test('the smaller forms are no way to a file, and hostile headers are read within bounds', async () => {
  for (const target of ['/play/index.html.br', '/play/index.0123abcd.js.gz', '/play/gone.js.br', '/play/gone.js',
                        '/play/index.html%2ebr', '/play/..%2fplay%2findex.html.br', '/play/%2e%2e/files.sqlite']) {
    for (const accept of ['br, gzip', 'identity']) {
      const answer = await ask(target, { 'Accept-Encoding': accept });
      assert.ok([403, 404].includes(answer.status), `${target} with ${accept}: ${answer.status}`);
      assert.equal(answer.headers['content-encoding'], undefined, target);
    }
  }
  const hostile = [
    { 'Accept-Encoding': 'br;q=' + '9'.repeat(7000) },
    { 'Accept-Encoding': ';'.repeat(7000) + 'br' },
    { 'Accept-Encoding': 'br;q=NaN, gzip;q=Infinity, *;q=-1' },
    { 'Accept-Encoding': '\u00ff\u00fe, br\t;\tq=1' },
    { 'If-None-Match': 'W/'.repeat(3500) },
    { 'If-Modified-Since': '9'.repeat(7000) },
  ];
  for (const headers of hostile) {
    const answer = await ask('/play/index.0123abcd.js', headers);
    const what = JSON.stringify(headers).slice(0, 60);
    assert.equal(answer.status, 200, what);
    assert.ok(decoded(answer).equals(files['index.0123abcd.js']), what);
  }
  assert.equal((await ask('/health')).status, 200, 'the board goes on');
});
