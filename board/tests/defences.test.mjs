// The board's defences against hostile clients, tried from outside as an
// attacker would, against the real zozeroz-board process on 127.0.0.1 (the
// clients also from 127.0.0.2 and further loopback addresses).
//     node --test board/tests/defences.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, renameSync, mkdirSync, rmdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { connection, exchange, getJson, readAnswers, root, startBoard, tempFolder, uploadLimit } from './board.mjs';

const folder = tempFolder('defences');
after(() => rmSync(folder, { recursive: true, force: true }));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const garbage = Buffer.from('not a replay at all\n');

// What a request answered, from the given local address, read whole.
async function ask(board, text, from = '127.0.0.1', heads = []) {
  return readAnswers(await exchange(board, text, { from }), heads);
}

function request(method, target, { headers = {}, body = '' } = {}) {
  const lines = [`${method} ${target} HTTP/1.1`, 'Host: board.test', 'Connection: close'];
  for (const [name, value] of Object.entries(headers)) lines.push(`${name}: ${value}`);
  if (body.length) lines.push(`Content-Length: ${Buffer.byteLength(body)}`);
  return `${lines.join('\r\n')}\r\n\r\n${body}`;
}

// A board with the options of most of the tests, started once.
let board;
before(async () => {
  board = await startBoard(['--db', join(folder, 'shared.sqlite'), '--uploads-per-minute', '1000000', '--web', folder]);
});
after(() => board?.stop());

test('the board accepts again after it runs out of open files, under a limit it cannot raise', async () => {
  // Its own cap under 64 files, then a cap above what 64 files hold: there
  // accepting fails for want of a file, and must be tried again, not given up.
  const cases = [
    { what: 'its own cap', args: [], outOfFiles: false },
    { what: 'a cap past its files', args: ['--max-connections', '500', '--connections-per-address', '500'], outOfFiles: true },
  ];
  for (const { what, args, outOfFiles } of cases) {
    const limited = await startBoard(['--db', join(folder, 'files.sqlite'), '--verifiers', '1', ...args],
                                     { wrapper: ['prlimit', '--nofile=64:64', '--'] });
    const held = [];
    try {
      for (let i = 0; i < 150; ++i) {
        const socket = await connection(limited);
        socket.on('error', () => {});
        held.push(socket);
      }
      await sleep(500);
      if (outOfFiles) {
        assert.match(limited.said(), /accepting a connection failed \(Too many open files\); trying again/, what);
      } else {
        const [answer] = await ask(limited, request('GET', '/health'), '127.0.0.2');
        assert.equal(answer?.status, 200, `${what}: another address is answered while the slots are held`);
      }
      held.forEach((socket) => socket.destroy());
      const health = await fetch(`${limited.url}health`, { signal: AbortSignal.timeout(15000) });
      assert.equal(health.status, 200, what);
      assert.equal((await health.json()).ok, true);
    } finally {
      held.forEach((socket) => socket.destroy());
      assert.equal(await limited.stop(), 0, limited.said());
    }
  }
});

// Sends `first`, then drips `drip` a byte every 1.5 s (20 bytes at most, so
// that the test ends whatever the board does), and resolves to what the board
// answered and the milliseconds until it closed the connection.
async function dripped(target, first, whole) {
  const drip = whole.slice(0, 20);
  const socket = await connection(target, { allowHalfOpen: true });
  const began = performance.now();
  let answered = '', sent = 0;
  return new Promise((done) => {
    socket.on('data', (chunk) => { answered += chunk; });
    socket.on('error', () => {});
    const dripping = setInterval(() => {
      if (sent < drip.length && !socket.destroyed) socket.write(drip[sent++]);
    }, 1500);
    socket.on('close', () => {
      clearInterval(dripping);
      done({ answered, closedAfter: performance.now() - began });
    });
    if (first) socket.write(first);
  });
}

test('a request dripped a byte at a time is closed by its deadline, and so is the rest of a refused one', async () => {
  // What is sent at once, what is dripped after it (20 bytes, 30 s at most),
  // what the board answers, and the deadline it closes by (generously).
  const cases = [
    ['a request\'s header', '', 'GET /health HTTP/1.1\r\nHost: b\r\n', /^$/, 20000],
    ['what follows a malformed request', 'GET /health HTTP/1.1\r\nHost b\r\n\r\n', 'x'.repeat(20), /^HTTP\/1\.1 400 /, 9000],
    ['the body of a GET, refused', request('GET', '/health', { headers: { 'Content-Length': '20' } }), 'y'.repeat(20),
     /^HTTP\/1\.1 400 [^]*carries no body/, 9000],
  ];
  const outcomes = await Promise.all(cases.map(([, first, drip]) => dripped(board, first, drip)));
  cases.forEach(([what, , , answer, deadline], i) => {
    assert.match(outcomes[i].answered, answer, what);
    assert.ok(outcomes[i].closedAfter < deadline, `${what}: closed after ${outcomes[i].closedAfter} ms`);
  });
});

test('one address holds no more than its share of the connections, and another is answered at once', async () => {
  const shared = await startBoard(['--db', join(folder, 'share.sqlite'), '--max-connections', '16',
                                   '--connections-per-address', '6']);
  const held = [];
  let dripping;
  try {
    for (let i = 0; i < 24; ++i) {
      const socket = await connection(shared, { from: '127.0.0.2' });
      socket.on('error', () => {});
      held.push(socket);
    }
    // Half of them say nothing, half drip a request that never ends.
    held.forEach((socket, i) => { if (i % 2) socket.write('GET /health HTTP/1.1\r\nX-Slow: '); });
    dripping = setInterval(() => held.forEach((socket, i) => { if (i % 2 && !socket.destroyed) socket.write('a'); }), 300);
    await sleep(1000);
    assert.equal(held.filter((socket) => !socket.destroyed && !socket.readableEnded).length, 6,
                 'the share held, every connection past it closed at once');
    const beyond = await connection(shared, { from: '127.0.0.2' });
    const answered = await new Promise((done) => {
      let bytes = 0;
      beyond.on('data', (chunk) => { bytes += chunk.length; });
      beyond.on('error', () => {});
      beyond.on('close', () => done(bytes));
      beyond.write(request('GET', '/health'));
    });
    assert.equal(answered, 0, 'one more from that address is closed unanswered');
    const [answer] = await ask(shared, request('GET', '/health'), '127.0.0.1');
    assert.equal(answer?.status, 200, 'another address is answered while the slots it could have taken are held');
  } finally {
    clearInterval(dripping);
    held.forEach((socket) => socket.destroy());
    await shared.stop();
  }
});

test('a HEAD is answered without a body, and a GET or HEAD that carries one is refused', async () => {
  // A HEAD and a GET on one connection: were a body sent after the HEAD's
  // headers, the GET's answer would not read.
  const [head, get] = await ask(board, 'HEAD / HTTP/1.1\r\nHost: b\r\n\r\n' + request('GET', '/'), '127.0.0.1', [true]);
  assert.equal(head.status, 200);
  assert.equal(get.status, 200);
  assert.equal(head.headers['content-length'], get.headers['content-length'], 'the GET\'s length');
  assert.equal(Buffer.byteLength(get.body), Number(get.headers['content-length']));
  assert.equal(head.headers['content-security-policy'], get.headers['content-security-policy']);

  // What is sent, whether it is a HEAD, the status and the words.
  const cases = [
    ['a GET with a body', request('GET', '/health', { body: 'hello' }), false, 400, /carries no body/],
    ['a GET with a chunked body', 'GET /api/runs HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n',
     false, 400, /carries no body/],
    ['a GET that says its body is enormous', request('GET', '/', { headers: { 'Content-Length': '99999999999' } }), false, 400,
     /carries no body/],
    ['a HEAD with a body', request('HEAD', '/', { body: 'abc' }), true, 400, /^$/],
    ['an upload too large, refused on its header', request('POST', '/api/runs?name=Ada', { headers: { 'Content-Length': String(uploadLimit + 1) } }),
     false, 413, /larger than the board takes/],
    ['another method with a body', request('PUT', '/api/runs', { body: 'abc' }), false, 405, /read with GET/],
  ];
  for (const [what, text, isHead, status, said] of cases) {
    const answers = await ask(board, text, '127.0.0.1', [isHead]);
    assert.equal(answers.length, 1, what);
    assert.equal(answers[0].status, status, what);
    assert.match(answers[0].body, said, what);
    assert.equal(answers[0].headers.connection, 'close', what);
  }
});

test('a verifier that leaves without reading its replay costs that upload alone', async () => {
  // It says it is ready, and leaves: writing the replay into a pipe that
  // nobody reads raises SIGPIPE, which would end a board that did not ignore it.
  const careless = await startBoard(['--db', join(folder, 'pipe.sqlite'), '--verifier', '/bin/echo {"ready":true}']);
  try {
    const answer = await fetch(`${careless.url}api/runs?name=Ada`, { method: 'POST', body: Buffer.alloc(512 << 10, 0x41) });
    assert.equal(answer.status, 500);
    assert.match((await answer.json()).error, /the verifier failed: status 0/);
    assert.equal((await getJson(careless, 'health')).status, 200);
  } finally {
    assert.equal(await careless.stop(), 0, careless.said());
  }
});

test('answers held for clients that do not read them are bounded in bytes', async () => {
  const web = join(folder, 'big');
  mkdirSync(web);
  const size = 16 << 20;
  writeFileSync(join(web, 'big.data'), Buffer.alloc(size, 0x5a));
  const bounded = await startBoard(['--db', join(folder, 'budget.sqlite'), '--web', web, '--response-budget', String(24 << 20)]);
  const stalled = await connection(bounded);
  stalled.on('error', () => {});
  try {
    // The first client asks for the file and reads no more than its first bytes:
    // far more than the system's buffers hold stays with the board.
    stalled.write(request('GET', '/play/big.data'));
    await new Promise((done) => stalled.once('data', done));
    stalled.pause();
    await sleep(500);
    const [refused] = await ask(bounded, request('GET', '/play/big.data'));
    assert.equal(refused.status, 503);
    assert.match(refused.body, /sending as much as it can at once/);
    assert.equal(refused.headers['retry-after'], '5');
    const [small] = await ask(bounded, request('GET', '/health'));
    assert.equal(small.status, 200, 'a small answer still fits');
    const [head] = await ask(bounded, request('HEAD', '/play/big.data'), '127.0.0.1', [true]);
    assert.equal(head.headers['content-length'], String(size), 'a HEAD holds nothing');

    stalled.destroy();
    await sleep(300);
    const whole = await fetch(`${bounded.url}play/big.data`);
    assert.equal(whole.status, 200, 'answered once the first client has gone');
    assert.equal((await whole.arrayBuffer()).byteLength, size);
  } finally {
    stalled.destroy();
    assert.equal(await bounded.stop(), 0, bounded.said());
  }
});

test('uploads are counted per client: a refused one costs nothing, and X-Forwarded-For counts from the trusted proxy alone', async () => {
  // Each step: from, X-Forwarded-For, the name, the status. Two uploads a
  // minute; an upload of garbage is verified (422) and counted.
  const boards = [
    ['a board without a proxy', [], [
      ['127.0.0.1', null, '', 400], ['127.0.0.1', null, '', 400], ['127.0.0.1', null, '\u202eAda', 400],
      ['127.0.0.1', '10.0.0.1', 'Ada', 422], ['127.0.0.1', '10.0.0.2', 'Ada', 422],
      ['127.0.0.1', '10.0.0.3', 'Ada', 429], ['127.0.0.2', null, 'Ada', 422],
    ]],
    ['a board behind a proxy on 127.0.0.1', ['--trust-proxy', '127.0.0.1'], [
      ['127.0.0.1', '10.0.0.1', 'Ada', 422], ['127.0.0.1', 'junk, 10.0.0.1', 'Ada', 422], ['127.0.0.1', '10.0.0.1', 'Ada', 429],
      ['127.0.0.1', '10.0.0.1, 10.0.0.2', 'Ada', 422], ['127.0.0.1', '10.0.0.2, not-an-address', 'Ada', 422],
      ['127.0.0.1', '10.0.0.2', 'Ada', 422], ['127.0.0.1', '10.0.0.2', 'Ada', 429], ['127.0.0.1', null, 'Ada', 422],
      ['127.0.0.1', '10.0.0.3, not-an-address', 'Ada', 429],
      ['127.0.0.2', '10.0.0.3', 'Ada', 422], ['127.0.0.2', '10.0.0.4', 'Ada', 422], ['127.0.0.2', '10.0.0.5', 'Ada', 429],
    ]],
    // The proxy writes its entry with a port, or in brackets; the client
    // writes another address before it at every upload.
    ['a board behind a proxy that writes ports and brackets', ['--trust-proxy', '127.0.0.1'], [
      ...[...Array(8).keys()].map((i) => ['127.0.0.1', `10.1.0.${i}, 127.0.0.9:5555`, 'Ada', i < 2 ? 422 : 429]),
      ['127.0.0.1', '10.1.0.9, [::ffff:127.0.0.9]:80', 'Ada', 429],
      ...[...Array(4).keys()].map((i) => ['127.0.0.1', `10.1.1.${i}, [2001:db8::9]:5555`, 'Ada', i < 2 ? 422 : 429]),
      ...[...Array(4).keys()].map((i) => ['127.0.0.1', `2001:db8:${i}::1,[2001:db8:1::9]`, 'Ada', i < 2 ? 422 : 429]),
      ...[...Array(4).keys()].map((i) => ['127.0.0.1', `10.1.2.${i}, 127.0.0.10:http`, 'Ada', i < 2 ? 422 : 429]),
    ]],
  ];
  for (const [what, args, steps] of boards) {
    const counting = await startBoard(['--db', join(folder, 'counting.sqlite'), '--uploads-per-minute', '2', ...args]);
    try {
      for (const [i, [from, forwardedFor, name, status]] of steps.entries()) {
        const headers = forwardedFor ? { 'X-Forwarded-For': forwardedFor } : {};
        const [answer] = await ask(counting, request('POST', `/api/runs?name=${encodeURIComponent(name)}`,
                                                     { headers, body: garbage.toString() }), from);
        assert.equal(answer.status, status, `${what}, step ${i + 1}: ${answer.body}`);
      }
    } finally {
      await counting.stop();
    }
  }
});

test('an upload from another site\'s page is refused in the board\'s words; one without an Origin is not', async () => {
  // The board is asked for as board.test. The name is empty: an upload let
  // through is refused for that instead, before any verification.
  const cases = [[null, 400], ['http://board.test', 400], ['https://Board.Test', 400], ['http://evil.example', 403], ['null', 403],
                 ['http://board.test.evil.example', 403]];
  for (const [origin, status] of cases) {
    const headers = origin ? { Origin: origin } : {};
    const [answer] = await ask(board, request('POST', '/api/runs?name=', { headers, body: garbage.toString() }));
    const said = JSON.parse(answer.body).error;
    assert.equal(answer.status, status, `Origin ${origin}: ${said}`);
    if (status === 403) assert.equal(said, 'the board takes uploads from its own page, not from another site\'s');
  }
});

test('a database that does not answer costs a 503 in the board\'s words, the details on its standard error, and /health says so', async () => {
  const database = join(folder, 'away.sqlite');
  const failing = await startBoard(['--db', database]);
  try {
    // Where the database was, a folder: the query workers cannot open it.
    renameSync(database, `${database}.away`);
    mkdirSync(database);
    for (const path of ['health', 'api/runs', 'api/runs/1']) {
      const answer = await getJson(failing, path);
      assert.equal(answer.status, 503, path);
      assert.deepEqual(answer.body, { error: 'the board\'s database is not available' }, path);
    }
    assert.match(failing.said(), /zozeroz-board: the database failed: /, 'the details on the board\'s standard error');
    rmdirSync(database);
    renameSync(`${database}.away`, database);
    const health = await getJson(failing, 'health');
    assert.equal(health.status, 200);
    assert.equal(health.body.ok, true);
  } finally {
    await failing.stop();
  }
});

test('a name that hides or turns its text, or is spaces alone, and a date off the calendar are refused', async () => {
  const names = [['Ada\u202e', /turns the direction of text/], ['A\u200bda', /cannot be seen/], ['Ada\u2028', /line or paragraph separator/],
                 [' \u3000\u00a0', /more than spaces/]];
  for (const [name, said] of names) {
    const [answer] = await ask(board, request('POST', `/api/runs?name=${encodeURIComponent(name)}`, { body: garbage.toString() }));
    assert.equal(answer.status, 400, JSON.stringify(name));
    assert.match(JSON.parse(answer.body).error, said);
  }
  for (const [date, status] of [['2026-13-45', 400], ['2023-02-29', 400], ['2026-04-31', 400], ['2024-02-29', 200], ['2026-12-16', 200]])
    assert.equal((await getJson(board, `api/runs?board=daily&date=${date}`)).status, status, date);
});

test('the board\'s pages and the browser build\'s carry a policy that runs only the board\'s own files', async () => {
  writeFileSync(join(folder, 'index.html'), '<!doctype html><title>the game</title>');
  const page = await fetch(board.url);
  const policy = page.headers.get('content-security-policy');
  for (const part of ["default-src 'self'", "script-src 'self'", "style-src 'self'", "object-src 'none'", "base-uri 'none'",
                      "form-action 'self'", "frame-ancestors 'none'"])
    assert.ok(policy.includes(part), `${part} in ${policy}`);
  assert.doesNotMatch(policy, /unsafe-inline|unsafe-eval/);
  assert.equal(page.headers.get('referrer-policy'), 'no-referrer');
  const html = await page.text();
  assert.doesNotMatch(html, /<script>|<style/, 'nothing to run or style written into the page');
  assert.match(html, /<script src="\/board.js"><\/script>/);
  assert.match(html, /<link rel="icon" href="\/favicon.ico"/);
  const files = [['board.js', 'text/javascript'], ['board.css', 'text/css'], ['favicon.ico', 'image/png']];
  for (const [path, type] of files) {
    const file = await fetch(board.url + path);
    assert.equal(file.status, 200, path);
    assert.equal(file.headers.get('content-type'), type, path);
  }
  const icon = Buffer.from(await (await fetch(`${board.url}favicon.ico`)).arrayBuffer());
  assert.ok(icon.equals(readFileSync(join(root, 'icons/zozeroz-32.png'))), 'the game\'s own icon');
  const game = await fetch(`${board.url}play/`);
  assert.equal(game.status, 200);
  assert.match(game.headers.get('content-security-policy'), /script-src 'self' 'wasm-unsafe-eval';.*frame-ancestors 'none'/);
  const error = await fetch(`${board.url}api/runs/nothing`);
  assert.equal(error.headers.get('referrer-policy'), 'no-referrer');
});

// The board's resident memory, in bytes.
function residentBytes(target) {
  return Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${target.child.pid}/status`, 'utf8'))[1]) * 1024;
}

// Sends `first`, then `filler` over and over, 32 MiB of it at most (as fast
// as the board takes it), and resolves to what the board answered and the
// most its resident memory grew by while it came.
async function endless(target, first, filler) {
  const socket = await connection(target);
  const before = residentBytes(target);
  let answered = '', grown = 0, closed = false;
  const watching = setInterval(() => { grown = Math.max(grown, residentBytes(target) - before); }, 20);
  socket.on('data', (chunk) => { answered += chunk; });
  socket.on('error', () => {});
  const ended = new Promise((done) => socket.on('close', () => { closed = true; done(); }));
  const piece = Buffer.from(filler.repeat(Math.ceil(65536 / filler.length)));
  socket.write(first);
  for (let sent = 0; sent < 32 << 20 && !closed; sent += piece.length) {
    if (!socket.write(piece)) await Promise.race([new Promise((done) => socket.once('drain', done)), ended]);
  }
  if (!closed) socket.end();
  await ended;
  clearInterval(watching);
  grown = Math.max(grown, residentBytes(target) - before);
  return { answered, grown };
}

test('a header, a chunk\'s line or a trailer that never ends is refused, and the board holds no more of it than its limit', async () => {
  const chunked = 'POST /api/runs?name=Ada HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n';
  // What is sent first, what follows it without end, the status and the words.
  const cases = [
    ['a header', 'POST /api/runs?name=Ada HTTP/1.1\r\nHost: b\r\nX-Long: ', 'a', 431, /headers are larger than the board takes \(8 KiB\)/],
    ['a chunk\'s line', `${chunked}1`, ';a=b', 400, /chunk's line or the trailer .* longer than the board takes \(8 KiB\)/],
    ['a chunk\'s line after a chunk', `${chunked}5\r\nhello\r\n1`, ';a=b', 400, /chunk's line or the trailer/],
    ['a trailer', `${chunked}5\r\nhello\r\n0\r\nX-Trailer: `, 'a', 400, /chunk's line or the trailer/],
    ['one trailer field after another', `${chunked}0\r\n`, 'X-Trailer: a\r\n', 400, /chunk's line or the trailer/],
  ];
  for (const [what, first, filler, status, said] of cases) {
    const { answered, grown } = await endless(board, first, filler);
    assert.ok(grown < 16 << 20, `${what}: the board grew by ${grown >> 20} MiB`);
    const [answer] = readAnswers(Buffer.from(answered, 'latin1'));
    assert.equal(answer?.status, status, `${what}: ${answered}`);
    assert.match(answer.body, said, what);
    assert.equal(answer.headers.connection, 'close', what);
  }
  assert.equal((await getJson(board, 'health')).status, 200);
});

test('a body in a transfer coding that does not end in chunked is refused, and what it carries is never read as a request', async () => {
  const smuggled = 'GET /api/runs/424242 HTTP/1.1\r\nHost: b\r\n\r\n';
  // The method, the Transfer-Encoding fields (and any other), the status and the words.
  const cases = [
    ['POST', ['Transfer-Encoding: gzip'], 400, /does not end in chunked/],
    ['POST', ['Transfer-Encoding: chunked, gzip'], 400, /does not end in chunked/],
    ['POST', ['Transfer-Encoding: identity'], 400, /does not end in chunked/],
    ['POST', ['Transfer-Encoding: gzip', 'Content-Length: 0'], 400, /does not end in chunked/],
    ['POST', ['Content-Length: 0', 'Transfer-Encoding: gzip'], 400, /cannot be read/],
    ['POST', ['Transfer-Encoding: chunked', 'Transfer-Encoding: gzip'], 400, /cannot be read/],
    ['POST', ['Transfer-Encoding: gzip, chunked'], 501, /no transfer coding but chunked/],
    ['POST', ['Transfer-Encoding: gzip', 'Transfer-Encoding: chunked'], 501, /no transfer coding but chunked/],
    ['GET', ['Transfer-Encoding: gzip'], 400, /does not end in chunked/],
  ];
  for (const [method, fields, status, said] of cases) {
    const what = `${method} with ${fields.join(', ')}`;
    const bytes = await exchange(board, `${method} /api/runs?name=Ada HTTP/1.1\r\nHost: b\r\n${fields.join('\r\n')}\r\n\r\n${smuggled}`);
    const answers = readAnswers(bytes);
    assert.equal(answers.length, 1, `${what}: ${bytes.toString('latin1')}`);
    assert.equal(answers[0].status, status, what);
    assert.match(answers[0].body, said, what);
    assert.equal(answers[0].headers.connection, 'close', what);
  }
});

test('a field of a chunked body\'s trailer is never read as one of the request\'s header', async () => {
  const chunks = `${garbage.length.toString(16)}\r\n${garbage}\r\n0\r\n`;
  // The header's fields, the trailer's, and the status: another site's page
  // is refused where the header names it, and the trailer is read as nothing.
  const cases = [
    ['Origin: http://evil.example\r\n', '', 403],
    ['', 'Origin: http://evil.example\r\n', 422],
  ];
  for (const [header, trailer, status] of cases) {
    const [answer] = await ask(board, `POST /api/runs?name=Ada HTTP/1.1\r\nHost: board.test\r\nConnection: close\r\n${header}` +
                                      `Transfer-Encoding: chunked\r\n\r\n${chunks}${trailer}\r\n`);
    assert.equal(answer.status, status, `header ${JSON.stringify(header)}, trailer ${JSON.stringify(trailer)}: ${answer.body}`);
  }
});

// Sends a request's header with Expect: 100-continue, and its body once the
// board says so; resolves to the milliseconds until the board first answered
// (null where it said nothing within 3 s) and every answer until it closed.
async function expecting(target, head, body) {
  const socket = await connection(target);
  const began = performance.now();
  const chunks = [];
  let firstAfter = null;
  socket.on('error', () => {});
  return new Promise((done) => {
    const silence = setTimeout(() => socket.destroy(), 3000);
    socket.on('data', (chunk) => {
      if (firstAfter === null) {
        firstAfter = performance.now() - began;
        if (chunk.toString('latin1').startsWith('HTTP/1.1 100 ')) socket.write(body);
        else socket.end();
      }
      chunks.push(chunk);
    });
    socket.on('close', () => {
      clearTimeout(silence);
      done({ firstAfter, answers: readAnswers(Buffer.concat(chunks)) });
    });
    socket.write(`${head}Expect: 100-continue\r\n\r\n`);
  });
}

test('an upload that waits for 100 Continue hears it within a second, or hears its refusal at once', async () => {
  const expected = await startBoard(['--db', join(folder, 'expect.sqlite'), '--uploads-per-minute', '2']);
  try {
    const upload = (headers) => `POST /api/runs?name=Ada HTTP/1.1\r\nHost: board.test\r\nConnection: close\r\n${headers}`;
    const length = `Content-Length: ${garbage.length}\r\n`;
    const chunkedBody = `${garbage.length.toString(16)}\r\n${garbage}\r\n0\r\n\r\n`;
    // In order, on a board that takes two uploads a minute: what the header
    // says, the body sent on 100 Continue, and the statuses answered.
    const steps = [
      ['an upload of a length', upload(length), garbage, [100, 422]],
      ['an upload too large', upload(`Content-Length: ${uploadLimit + 1}\r\n`), '', [413]],
      ['an upload from another site\'s page', upload(`${length}Origin: http://evil.example\r\n`), garbage, [403]],
      ['an upload without a name', upload(length).replace('name=Ada', 'name='), garbage, [400]],
      ['a chunked upload', upload('Transfer-Encoding: chunked\r\n'), chunkedBody, [100, 422]],
      ['an upload past the address\'s share', upload(length), garbage, [429]],
    ];
    for (const [what, head, body, statuses] of steps) {
      const { firstAfter, answers } = await expecting(expected, head, body);
      assert.ok(firstAfter !== null && firstAfter < 1000, `${what}: first answered after ${firstAfter} ms`);
      assert.deepEqual(answers.map((answer) => answer.status), statuses, what);
    }
  } finally {
    assert.equal(await expected.stop(), 0, expected.said());
  }
});

test('upload bodies held at once are bounded in bytes: a chunked one by what it has grown to, a gzip one by what it decompresses to', async () => {
  const budget = 4 << 20;
  const bounded = await startBoard(['--db', join(folder, 'bodies.sqlite'), '--request-budget', String(budget)]);
  const upload = (framing, body) => `POST /api/runs?name=Ada HTTP/1.1\r\nHost: b\r\nConnection: close\r\n${framing}\r\n\r\n${body}`;
  const chunked = (bytes) => `${'4000\r\n'.concat('x'.repeat(0x4000), '\r\n').repeat(bytes / 0x4000)}0\r\n\r\n`;
  const inflating = gzipSync(Buffer.concat([garbage, Buffer.alloc(3 << 20, 10)]));
  const gzipped = (body) => Buffer.concat([Buffer.from(upload(`Content-Encoding: gzip\r\nContent-Length: ${body.length}`, ''), 'latin1'), body]);
  // Half the budget held by an upload of that length, sent in part.
  const holding = await connection(bounded);
  holding.on('error', () => {});
  holding.write(upload(`Content-Length: ${budget / 2}`, 'x'.repeat(1000)));
  try {
    await sleep(300);
    // In order: what is sent beside it, the status and the words.
    const beside = [
      ['a small chunked upload', upload('Transfer-Encoding: chunked', chunked(0x4000)), 422, /not a replay|no replay|cannot be read/],
      ['a chunked upload past the rest of the budget', upload('Transfer-Encoding: chunked', chunked(3 << 20)), 503, /reading as many uploads as it can at once/],
      ['a gzip upload decompressing past the rest', gzipped(inflating), 503, /reading as many uploads as it can at once/],
    ];
    for (const [what, text, status, said] of beside) {
      const [answer] = await ask(bounded, text);
      assert.equal(answer?.status, status, what);
      assert.match(answer.body, said, what);
      if (status === 503) assert.equal(answer.headers['retry-after'], '5', what);
    }
    assert.equal((await getJson(bounded, 'health')).status, 200, 'what carries no body is answered');
    holding.destroy();
    await sleep(300);
    for (const text of [upload('Transfer-Encoding: chunked', chunked(3 << 20)), gzipped(inflating)])
      assert.equal((await ask(bounded, text))[0].status, 422, 'read and verified once the first has gone');
  } finally {
    holding.destroy();
    assert.equal(await bounded.stop(), 0, bounded.said());
  }
});

test('a hundred connections each trickling a chunked upload hold the board to its budget', async (t) => {
  const budget = 16 << 20;
  const bounded = await startBoard(['--db', join(folder, 'trickled.sqlite'), '--request-budget', String(budget),
                                    '--connections-per-address', '1000']);
  const before = residentBytes(bounded);
  let grown = 0;
  const watching = setInterval(() => { grown = Math.max(grown, residentBytes(bounded) - before); }, 20);
  const chunk = `4000\r\n${'x'.repeat(0x4000)}\r\n`;
  try {
    const sockets = await Promise.all(Array.from({ length: 100 }, () => connection(bounded)));
    const answers = sockets.map((socket) => new Promise((done) => {
      let answered = '';
      socket.on('data', (part) => { answered += part; });
      socket.on('error', () => {});
      socket.on('close', () => done(answered));
    }));
    sockets.forEach((socket) => socket.write('POST /api/runs?name=Ada HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n'));
    // A mebibyte each, a piece at a time, all of them in turn: a hundred in all.
    for (let round = 0; round < 64; ++round) {
      for (const socket of sockets) if (!socket.destroyed) socket.write(chunk);
      await sleep(10);
    }
    const health = await getJson(bounded, 'health');
    sockets.forEach((socket) => { if (!socket.destroyed) socket.end('0\r\n\r\n'); });
    const statuses = (await Promise.all(answers)).map((answered) => readAnswers(Buffer.from(answered, 'latin1'))[0]?.status);
    clearInterval(watching);
    grown = Math.max(grown, residentBytes(bounded) - before);
    assert.equal(health.status, 200, 'answered while they trickle');
    assert.ok(statuses.includes(503), `some refused: ${statuses}`);
    assert.ok(statuses.every((status) => status === 503 || status === 422), `each answered: ${statuses}`);
    assert.ok(grown < 3 * budget, `the board grew by ${grown >> 20} MiB for ${budget >> 20} MiB of budget`);
    t.diagnostic(`100 chunked uploads of 1 MiB each on a budget of ${budget >> 20} MiB: the board grew by ${(grown / 1048576).toFixed(1)} MiB; ` +
                 `${statuses.filter((s) => s === 503).length} refused 503`);
  } finally {
    clearInterval(watching);
    assert.equal(await bounded.stop(), 0, bounded.said());
  }
});