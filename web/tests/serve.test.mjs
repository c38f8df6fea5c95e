// The static server of make web-serve: what it sends for each file and each
// client, and what it does with requests a browser would never send (it
// answers each with an error and goes on serving).
//     node --test web/tests/serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';
import { answersConditionals } from './conditional.mjs';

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
// headers by lower-case name and the body's bytes.
function ask(target, headers = {}, method = 'GET') {
  return new Promise((done, fail) => {
    const socket = connect(server.address().port, '127.0.0.1');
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
