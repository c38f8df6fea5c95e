// Long runs on the real board: a run is bounded by its passes, not its
// bytes, and may be uploaded gzip-compressed; a body that decompresses past
// what the board takes is refused as soon as it does.
//     node --test board/tests/longruns.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { createGzip, gzipSync } from 'node:zlib';
import { boardPassLimit, drummedReplays, startBoard, tempFolder, upload, uploadLimit } from './board.mjs';

const folder = tempFolder('long-runs');
// Thirteen minutes and more of play, an event on every pass.
const drummed = drummedReplays(60000);
// The longest run the board verifies, on the first seed.
const longest = drummedReplays(boardPassLimit)['drummed-seed-1'];
let board;
before(async () => { board = await startBoard(['--db', join(folder, 'long.sqlite'), '--uploads-per-minute', '1000']); });
after(async () => {
  if (board) assert.equal(await board.stop(), 0, board.said());
  rmSync(folder, { recursive: true, force: true });
});

// The board's resident memory, in bytes.
function residentBytes(target) {
  return Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${target.child.pid}/status`, 'utf8'))[1]) * 1024;
}

// `bytes` of newlines gzip-compressed a mebibyte at a time: a body that
// grows a thousandfold as it is read.
function gzippedNewlines(bytes) {
  return new Promise((done, fail) => {
    const gzip = createGzip({ level: 9 });
    const parts = [];
    gzip.on('data', (part) => parts.push(part));
    gzip.on('end', () => done(Buffer.concat(parts)));
    gzip.on('error', fail);
    const piece = Buffer.alloc(1 << 20, 0x0a);
    let left = bytes / piece.length;
    const more = () => {
      while (left > 0) {
        --left;
        if (!gzip.write(piece)) return gzip.once('drain', more);
      }
      gzip.end();
    };
    more();
  });
}

// A replay's header and the lines of its first checksums, then `line`.
function withLine(line) {
  return Buffer.from(`ZOZEROZ-REPLAY 3\ngame 1.0.0\nseed 1\n${line}\n`);
}

test('a won run with an event on every pass, past a mebibyte, is taken plain and gzip-compressed', async () => {
  for (const [name, replay] of Object.entries(drummed)) assert.ok(replay.length > 1 << 20, `${name}: ${replay.length} bytes`);
  const plain = await upload(board, 'Ada', drummed['drummed-seed-1']);
  assert.equal(plain.status, 201, JSON.stringify(plain.body));
  const compressed = await upload(board, 'Eve', gzipSync(drummed['drummed-seed-2']), { 'Content-Encoding': 'gzip' });
  assert.equal(compressed.status, 201, JSON.stringify(compressed.body));
  assert.notEqual(compressed.body.id, plain.body.id);

  // The longest run the board verifies, its largest upload, plain and compressed: the first seed's run again.
  assert.ok(longest.length <= uploadLimit, `${longest.length} bytes`);
  for (const [what, body, headers] of [['plain', longest, {}], ['gzip', gzipSync(longest), { 'Content-Encoding': 'gzip' }],
                                       ['gzip named with identity', gzipSync(longest), { 'Content-Encoding': 'identity, GZIP' }]]) {
    const began = performance.now();
    const answer = await upload(board, 'Ada', body, headers);
    assert.equal(answer.status, 409, `${what}: ${JSON.stringify(answer.body)}`);
    assert.match(answer.body.error, /this run is already on the board/, what);
    assert.equal(answer.body.id, plain.body.id, what);
    assert.ok(performance.now() - began < 10000, `${what}: answered after ${performance.now() - began} ms`);
  }
});

test('a run past the board\'s passes, a body past its bytes and a coding it does not read are refused, each with its reason', async () => {
  const past = boardPassLimit + 1;
  // The first 432,000 passes of the longest run, then one event more.
  const longestText = longest.toString('latin1');
  const onePassMore = Buffer.from(longestText.slice(0, longestText.lastIndexOf('\nend ') + 1) + `${boardPassLimit} down other -----\n`, 'latin1');
  const cases = [
    ['an event on the pass past the bound', {}, withLine(`${boardPassLimit} other - -----`), 422,
     new RegExp(`line 4: expected a run of at most ${boardPassLimit} passes, not one that lasts ${past}`)],
    ['an end line past the bound', {}, withLine(`end ${past} escape 0 0 0`), 422, /line 4: expected a run of at most 432000 passes/],
    ['a mission line past the bound', {}, withLine(`mission ${boardPassLimit} 100`), 422, /line 4: expected a run of at most 432000 passes/],
    ['the longest run with one pass more', {}, onePassMore, 422,
     new RegExp(`line ${longestText.split('\n').length - 1}: expected a run of at most 432000 passes, not one that lasts ${past}`)],
    ['the same gzip-compressed', { 'Content-Encoding': 'gzip' }, gzipSync(onePassMore), 422, /expected a run of at most 432000 passes/],
    ['a body past the bytes', {}, Buffer.alloc(uploadLimit + 1, 0x41), 413,
     /larger than the board takes \(11 MiB, a run of 432000 passes\)/],
    ['a gzip body decompressing past the bytes', { 'Content-Encoding': 'gzip' }, gzipSync(Buffer.alloc(uploadLimit + 1, 0x41)), 413,
     /larger than the board takes \(11 MiB/],
    ['a coding the board does not read', { 'Content-Encoding': 'br' }, longest.subarray(0, 1000), 415,
     /reads an upload in gzip or in no content coding, not in "br"/],
    ['gzip twice', { 'Content-Encoding': 'gzip, gzip' }, gzipSync(gzipSync(drummed['drummed-seed-1'])), 415, /not in "gzip"/],
    ['deflate', { 'Content-Encoding': 'deflate' }, gzipSync(drummed['drummed-seed-1']), 415, /not in "deflate"/],
    ['a gzip body cut short', { 'Content-Encoding': 'gzip' }, gzipSync(drummed['drummed-seed-1']).subarray(0, 5000), 400,
     /says it is gzip-compressed, but is no gzip the board can read/],
    ['plain bytes said to be gzip', { 'Content-Encoding': 'gzip' }, drummed['drummed-seed-1'], 400, /no gzip the board can read/],
    ['a gzip body with bytes after it', { 'Content-Encoding': 'gzip' }, Buffer.concat([gzipSync(drummed['drummed-seed-1']), Buffer.from('x')]),
     400, /no gzip the board can read/],
  ];
  for (const [what, headers, body, status, said] of cases) {
    const answer = await upload(board, 'Ada', body, headers);
    assert.equal(answer.status, status, `${what}: ${JSON.stringify(answer.body)}`);
    assert.match(answer.body.error, said, what);
  }
});

test('a gzip body of a gibibyte of newlines is refused as soon as it passes the bytes, and the board holds no more than them', async () => {
  const bomb = await gzippedNewlines(1 << 30);
  assert.ok(bomb.length < uploadLimit, `${bomb.length} bytes`);
  const before = residentBytes(board);
  let grown = 0;
  const watching = setInterval(() => { grown = Math.max(grown, residentBytes(board) - before); }, 5);
  const began = performance.now();
  const answer = await upload(board, 'Ada', bomb, { 'Content-Encoding': 'gzip' });
  const took = performance.now() - began;
  clearInterval(watching);
  grown = Math.max(grown, residentBytes(board) - before);
  assert.equal(answer.status, 413, JSON.stringify(answer.body));
  assert.match(answer.body.error, /larger than the board takes \(11 MiB/);
  assert.ok(took < 2000, `answered after ${took} ms`);
  // The compressed body and the decompressed bytes it was let grow to, far from the gibibyte.
  assert.ok(grown < 3 * uploadLimit, `the board grew by ${grown >> 20} MiB`);
});
