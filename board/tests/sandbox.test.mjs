// The verifier's sandbox, tried from outside as an attacker would: the real
// zozeroz-board process on 127.0.0.1 runs the tests' verifier, which says
// what it holds, or tries what a replay that took over the rules would try.
//     node --test board/tests/sandbox.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { boardBinary, connection, playerReplays, startBoard, tempFolder, testVerifier, upload } from './board.mjs';

const replays = playerReplays();
const folder = tempFolder('sandbox');
after(() => rmSync(folder, { recursive: true, force: true }));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The board, started once: a database password and a note of its own in its
// environment, its working folder in `folder` (where the kernel puts a core
// named by a plain name), and cores allowed to it, so that only the
// verifier's own limits stand between a crash and a core file.
let board;
before(async () => {
  board = await startBoard(['--db', join(folder, 'sandbox.sqlite'), '--verifier', testVerifier, '--verifier-seconds', '2',
                            '--uploads-per-minute', '1000'],
                           { wrapper: ['prlimit', '--core=unlimited', 'env', '--chdir', folder, 'PGPASSWORD=secret',
                                       'ZOZEROZ_BOARD_NOTE=the board alone'] });
});
after(() => board?.stop());

// What the tests' verifier wrote on the board's standard error after `word`,
// once it is there (the verifier's stderr and its verdict take two ways).
async function verifierReport(word) {
  const pattern = new RegExp(`zozeroz-test-verifier: ${word} (.*)\\n`);
  for (let tries = 0; tries < 100; ++tries) {
    const found = pattern.exec(board.said());
    if (found) return JSON.parse(found[1]);
    await sleep(50);
  }
  throw new Error(`the verifier never said "${word}": ${board.said()}`);
}

test('a verifier holds nothing of the board\'s: three descriptors, no environment, no signal ignored, and its limits', async () => {
  // A client's connection held open while the verifier starts, beside the
  // board's listening socket and its database.
  const idle = await connection(board);
  try {
    const spied = await upload(board, 'Spy', Buffer.from('SPY\n'));
    assert.equal(spied.status, 422, 'then it answers as the board\'s own verifier: no replay');
  } finally {
    idle.destroy();
  }
  const held = await verifierReport('holds');
  assert.deepEqual(Object.keys(held.descriptors).sort(), ['0', '1', '2'], JSON.stringify(held.descriptors));
  assert.match(held.descriptors['0'], /^pipe:/);
  assert.match(held.descriptors['1'], /^pipe:/);
  assert.deepEqual(held.environment, [], 'not PGPASSWORD, nor anything else of the board\'s');
  assert.deepEqual(held.signals, { ignored: '0000000000000000', blocked: '0000000000000000' },
                   'the board ignores SIGPIPE; its verifier does not');
  assert.deepEqual(held.limits, { core: 0, fsize: 0, nproc: 0, nofile: 16, cpu: 2, as: 1 << 30 });
});

test('a verifier that makes a system call its filter forbids is killed, for that upload alone', async () => {
  const listener = createServer((socket) => { reached += 1; socket.destroy(); });
  let reached = 0;
  await new Promise((done) => listener.listen(0, '127.0.0.1', done));
  try {
    const cases = [
      ['opening /etc/passwd', 'OPEN'],
      ['connecting to a server on 127.0.0.1', `CONNECT ${listener.address().port}`],
      ['running /bin/true', 'EXEC'],
      ['starting a process', 'FORK'],
      ['mapping memory it could run code from', 'EXECUTABLE'],
    ];
    for (const [what, mode] of cases) {
      const answer = await upload(board, 'Ada', Buffer.from(`${mode}\n`));
      assert.equal(answer.status, 500, `${what}: ${JSON.stringify(answer.body)}`);
      assert.match(answer.body.error, /could not be verified: the verifier failed: it made a system call it may not make/, what);
    }
    assert.equal(reached, 0, 'no connection reached the server');
  } finally {
    listener.close();
  }
  const next = await upload(board, 'Ada', replays['player-seed-1']);
  assert.equal(next.status, 201, JSON.stringify(next.body));
});

test('a verifier writes no file and dumps no core, and the board goes on', async (t) => {
  const written = join(folder, 'written');
  const wrote = await upload(board, 'Ada', Buffer.from(`WRITE ${written}\n`));
  assert.equal(wrote.status, 500, JSON.stringify(wrote.body));
  assert.match(wrote.body.error, /the verifier failed: it tried to write a file/);
  assert.ok(!existsSync(written) || statSync(written).size === 0, 'nothing written');
  const aborted = await upload(board, 'Ada', Buffer.from('ABORT\n'));
  assert.equal(aborted.status, 500, JSON.stringify(aborted.body));
  assert.match(aborted.body.error, /the verifier failed: it stopped on signal 6 \(Aborted\)/);

  // Every verifier killed so far (by SIGSYS, SIGXFSZ, SIGABRT) would have left
  // a core in the board's folder, where the kernel names cores by a plain name.
  const pattern = readFileSync('/proc/sys/kernel/core_pattern', 'utf8').trim();
  if (pattern.startsWith('|') || pattern.includes('/')) {
    t.diagnostic(`cores go to "${pattern}" here: only the verifier's limit of 0 (the first test) shows there are none`);
  } else {
    const prefix = pattern.split('%')[0];
    assert.deepEqual(readdirSync(folder).filter((name) => name.startsWith(prefix)), []);
  }
  const next = await upload(board, 'Ada', replays['player-seed-2']);
  assert.equal(next.status, 201, JSON.stringify(next.body));
});

// The processes running the program at `path` whose parent is `parent`.
function childrenRunning(path, parent) {
  const found = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const parentOf = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parentOf === parent && readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === path) found.push(Number(pid));
    } catch {
      // It ended while being read.
    }
  }
  return found;
}

const running = (pid) => existsSync(`/proc/${pid}`) && !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));

test('a verifier ends with the board that started it', async () => {
  const doomed = await startBoard(['--db', join(folder, 'doomed.sqlite'), '--verifier', testVerifier, '--verifier-seconds', '60']);
  upload(doomed, 'Ada', Buffer.from('SPIN\n')).catch(() => {});
  let spinning = [];
  for (let tries = 0; tries < 100 && !spinning.length; ++tries) {
    await sleep(50);
    spinning = childrenRunning(testVerifier, doomed.child.pid);
  }
  assert.equal(spinning.length, 1, 'the verifier spins');
  await doomed.stop('SIGKILL');
  for (let tries = 0; tries < 100 && running(spinning[0]); ++tries) await sleep(50);
  assert.ok(!running(spinning[0]), 'no verifier left spinning for its minute');
});

test('the board\'s own verifier answers confined, from a won run to an empty file', () => {
  const cases = [
    ['a won run', replays['player-seed-3'], 0, /1 mission completed/],
    ['an empty file', Buffer.alloc(0), 2, /the file is empty/],
    ['a file larger than any upload', Buffer.alloc(9 << 20, 0x41), 2, /larger than the board takes/],
  ];
  for (const [what, input, status, said] of cases) {
    const verified = spawnSync(boardBinary, ['--verify-stdin'], { input, env: {}, encoding: 'utf8' });
    assert.equal(verified.signal, null, `${what}: killed, having made a call its filter refuses`);
    assert.equal(verified.status, 0, `${what}: ${verified.stderr}`);
    const check = JSON.parse(verified.stdout);
    assert.equal(check.status, status, what);
    assert.match(check.said, said, what);
  }
});
