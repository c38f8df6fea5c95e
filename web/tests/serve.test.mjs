// The static server of make web-serve, against requests a browser would never
// send: it answers each with an error and goes on serving.
//     node --test web/tests/serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../serve.mjs';

// A page folder with a sibling whose name starts the same, holding a secret.
const top = mkdtempSync(join(tmpdir(), 'zozeroz-serve-'));
const page = join(top, 'build-web');
mkdirSync(page);
mkdirSync(join(top, 'build-web-secret'));
writeFileSync(join(page, 'index.html'), 'the page');
writeFileSync(join(top, 'build-web-secret', 'key.txt'), 'secret');
writeFileSync(join(top, 'outside.txt'), 'secret');

let server;
before(async () => { server = await serve(page); });
after(() => { server.close(); rmSync(top, { recursive: true }); });

// Sends a request line exactly as written (no client library tidies it up)
// and resolves to the status and the body.
function ask(target) {
  return new Promise((done, fail) => {
    const socket = connect(server.address().port, '127.0.0.1');
    let answer = '';
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('end', () => {
      const status = Number(answer.split(' ')[1]);
      done({ status, body: answer.slice(answer.indexOf('\r\n\r\n') + 4) });
    });
    socket.on('error', fail);
    socket.write(`GET ${target} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n`);
  });
}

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
    assert.deepEqual(await ask('/'), { status: 200, body: 'the page' }, `after ${target}`);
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
