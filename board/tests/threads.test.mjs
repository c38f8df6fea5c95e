// The board built with ThreadSanitizer (make tsan-build) under a short load
// from a few clients at once: uploads (plain, gzip-compressed, chunked and
// after 100 Continue), queries, HEADs, and connections closed in the middle
// of a request or before their answer, so that sessions end while their work
// is on a worker's thread. Any report of the sanitizer
// ends the board (TSAN_OPTIONS=halt_on_error=1) and fails the test. The
// replays and the verifier come from the plain build (ZOZEROZ_PLAIN_BUILD).
//     ZOZEROZ_BUILD=build-tsan ZOZEROZ_PLAIN_BUILD=build TSAN_OPTIONS=halt_on_error=1 node --test board/tests/threads.test.mjs
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { connection, exchange, plainBuild, playerReplays, readAnswers, startBoard, tempFolder } from './board.mjs';

const folder = tempFolder('threads');
after(() => rmSync(folder, { recursive: true, force: true }));
const verifier = join(plainBuild, 'board/zozeroz-test-verifier');

// Load for so long, or so many requests, whichever ends first.
const seconds = 12;
const requestLimit = 600;
const clients = 4;

// Opens a connection, sends `text`, and closes it at once: the board is left
// with whatever it had begun for it.
async function dropped(board, text) {
  const socket = await connection(board);
  socket.on('error', () => {});
  socket.write(text);
  socket.destroy();
}

test('under ThreadSanitizer, a load of uploads, queries and dropped connections raises no report', async (t) => {
  assert.ok(existsSync(verifier), `the plain build's verifier (${verifier}): make dev-build`);
  assert.match(process.env.TSAN_OPTIONS || '', /halt_on_error=1/, 'a report must end the board');
  const replays = Object.values(playerReplays(2));
  const compressed = replays.map((replay) => gzipSync(replay));
  // A replay sent chunked, a piece a chunk, after asking for 100 Continue, on a connection that closes after it.
  const chunkedUpload = (replay) => `POST /api/runs?name=Chunks HTTP/1.1\r\nHost: b\r\nConnection: close\r\n` +
    `Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n` +
    Array.from({ length: Math.ceil(replay.length / 8192) }, (_, i) => replay.subarray(i * 8192, (i + 1) * 8192))
      .map((piece) => `${piece.length.toString(16)}\r\n${piece.toString('latin1')}\r\n`).join('') + '0\r\n\r\n';
  const board = await startBoard(['--db', join(folder, 'threads.sqlite'), '--verifier', verifier, '--verifiers', '2',
                                  '--uploads-per-minute', '1000000', '--connections-per-address', '1000']);
  const statuses = {};
  const count = (status) => { statuses[status] = (statuses[status] || 0) + 1; };
  const until = performance.now() + seconds * 1000;
  let sent = 0;
  // Each kind of request a client may send, chosen in turn.
  const kinds = [
    async (i) => {
      const answer = await fetch(`${board.url}api/runs?name=Load${i % 7}`, { method: 'POST', body: replays[i % replays.length] });
      count(answer.status);
      await answer.arrayBuffer();
    },
    async () => {
      const answer = await fetch(`${board.url}api/runs?board=all&limit=50`);
      count(answer.status);
      await answer.arrayBuffer();
    },
    async (i) => {
      const answer = await fetch(`${board.url}api/runs/${1 + (i % 5)}/replay`, { method: i % 2 ? 'GET' : 'HEAD' });
      count(answer.status);
      await answer.arrayBuffer();
    },
    async (i) => dropped(board, `POST /api/runs?name=Gone HTTP/1.1\r\nHost: b\r\nContent-Length: ${replays[i % replays.length].length}\r\n\r\n` +
                                replays[i % replays.length].toString('latin1')),
    async () => dropped(board, 'GET /api/runs?board=daily HTTP/1.1\r\nHost: b\r\n\r\n'),
    async () => dropped(board, 'POST /api/runs?name=Half HTTP/1.1\r\nHost: b\r\nContent-Length: 5000\r\n\r\nZOZEROZ'),
    async (i) => {
      const answer = await fetch(`${board.url}api/runs?name=Zipped${i % 5}`,
                                 { method: 'POST', body: compressed[i % compressed.length], headers: { 'Content-Encoding': 'gzip' } });
      count(answer.status);
      await answer.arrayBuffer();
    },
    async (i) => {
      const answered = readAnswers(await exchange(board, chunkedUpload(replays[i % replays.length])));
      answered.forEach((answer) => count(answer.status));
    },
    async (i) => dropped(board, chunkedUpload(replays[i % replays.length]).slice(0, 20000 + i)),
    async () => {
      const answer = await fetch(`${board.url}health`);
      count(answer.status);
      await answer.arrayBuffer();
    },
  ];
  try {
    await Promise.all(Array.from({ length: clients }, async (_, client) => {
      for (let i = client; performance.now() < until && sent < requestLimit; i += clients) {
        sent += 1;
        await kinds[i % kinds.length](i).catch(() => count('failed'));
      }
    }));
  } finally {
    const stopped = await board.stop();
    assert.doesNotMatch(board.said(), /ThreadSanitizer/, board.said());
    assert.equal(stopped, 0, board.said());
  }
  assert.ok(statuses[201] > 0 && statuses[200] > 0, `the board answered under load: ${JSON.stringify(statuses)}`);
  t.diagnostic(`${sent} requests in at most ${seconds} s: ${JSON.stringify(statuses)}`);
});
