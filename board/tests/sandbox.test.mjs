// The verifier's sandbox, tried from outside as an attacker would: the real
// zozeroz-board process on 127.0.0.1 runs the tests' verifier (built of what
// the board's own verifier is built of), which says what it holds as it
// starts, or tries what a replay that took over the rules would try; and
// runs its own verifier, zozeroz-board-verifier, seen from outside.
//     node --test board/tests/sandbox.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, realpathSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { connection, openerLibrary, playerReplays, startBoard, tempFolder, testVerifier, upload, verifierBinary,
         uploadLimit, verifiersOf } from './board.mjs';

const replays = playerReplays();
const folder = tempFolder('sandbox');
after(() => rmSync(folder, { recursive: true, force: true }));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// Frames as the board writes them: each replay's length in decimal and a newline, then its bytes.
const framed = (...replays) => Buffer.concat(replays.flatMap((bytes) => [Buffer.from(`${bytes.length}\n`), bytes]));

// A board with a database password and a note of its own in its
// environment, its working folder in `folder` (where the kernel puts a core
// named by a plain name), and cores allowed to it, so that only the
// verifier's own limits stand between a crash and a core file. Its one
// verifier runs as the tests' verifier with the options given, or, given
// none, is the board's own.
function sandboxedBoard(name, verifierOptions = null) {
  const verifier = verifierOptions ? ['--verifier', [testVerifier, ...verifierOptions].join(' ')] : [];
  return startBoard(['--db', join(folder, `${name}.sqlite`), ...verifier,
                     '--verifier-seconds', '2', '--verifiers', '1', '--uploads-per-minute', '1000'],
                    { wrapper: ['prlimit', '--core=unlimited', 'env', '--chdir', folder, 'PGPASSWORD=secret',
                                'ZOZEROZ_BOARD_NOTE=the board alone'] });
}

// The board most tests share, its verifiers saying what they hold as they start.
let board;
before(async () => {
  board = await sandboxedBoard('sandbox', ['--spy']);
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

test('a verifier holds nothing of the board\'s: three descriptors, no environment, no signal ignored, its limits, and its filter', async () => {
  // A client's connection held open while the verifier starts, beside the
  // board's listening socket and its database.
  const idle = await connection(board);
  try {
    const verified = await upload(board, 'Spy', replays['player-seed-5']);
    assert.equal(verified.status, 201, `then it verifies as the board's own verifier: ${JSON.stringify(verified.body)}`);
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
  assert.deepEqual(held.limits, { core: 0, fsize: 0, nproc: 0, nofile: 16, cpu: -1, as: 1 << 30 },
                   'no CPU limit on a process that lives for many replays: the board counts each one\'s');

  // Seen from outside between two replays, the same, and its system call filter on.
  const [pid] = verifiersOf(board);
  assert.deepEqual(readdirSync(`/proc/${pid}/fd`).sort(), ['0', '1', '2']);
  assert.equal(readFileSync(`/proc/${pid}/environ`, 'utf8'), '');
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  assert.match(status, /^Seccomp:\s+2$/m, 'a seccomp filter');
  assert.match(status, /^NoNewPrivs:\s+1$/m);
});

// A process's resource limits as /proc/PID/limits lists them, soft values by name.
function limitsOf(pid) {
  const limits = {};
  for (const line of readFileSync(`/proc/${pid}/limits`, 'utf8').split('\n').slice(1)) {
    const found = /^(Max [a-z ]+?)\s{2,}(\S+)/.exec(line);
    if (found) limits[found[1]] = found[2];
  }
  return limits;
}

test('the board\'s own verifier, started from beside the board, holds three descriptors, no environment, its limits, and its filter', async () => {
  const own = await sandboxedBoard('own');
  try {
    const idle = await connection(own);
    try {
      const verified = await upload(own, 'Ada', replays['player-seed-2']);
      assert.equal(verified.status, 201, JSON.stringify(verified.body));
    } finally {
      idle.destroy();
    }
    const pids = verifiersOf(own);
    assert.deepEqual(pids.map((pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8')), [`${realpathSync(verifierBinary)}\0`],
                     'zozeroz-board-verifier, with no argument');
    const [pid] = pids;
    assert.deepEqual(readdirSync(`/proc/${pid}/fd`).sort(), ['0', '1', '2']);
    assert.equal(readFileSync(`/proc/${pid}/environ`, 'utf8'), '', 'not PGPASSWORD, nor anything else of the board\'s');
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    assert.match(status, /^Seccomp:\s+2$/m, 'a seccomp filter');
    assert.match(status, /^NoNewPrivs:\s+1$/m);
    assert.match(status, /^SigIgn:\s+0+$/m);
    assert.match(status, /^SigBlk:\s+0+$/m);
    const limits = limitsOf(pid);
    assert.deepEqual([limits['Max core file size'], limits['Max file size'], limits['Max processes'], limits['Max open files'],
                      limits['Max address space'], limits['Max cpu time']],
                     ['0', '0', '0', '16', String(1 << 30), 'unlimited'], JSON.stringify(limits));
  } finally {
    await own.stop();
  }
});

test('the board\'s own verifier opens a file as it starts, and is killed by its filter when it opens one once confined', () => {
  const run = spawnSync(verifierBinary, [], { input: framed(replays['player-seed-1']), env: { LD_PRELOAD: openerLibrary },
                                              encoding: 'utf8' });
  assert.match(run.stderr, /zozeroz-test-opener: opened \/etc\/passwd as it started/, `the file is there to open: ${run.stderr}`);
  assert.match(run.stderr, /zozeroz-test-opener: opening \/etc\/passwd once confined/, run.stderr);
  assert.doesNotMatch(run.stderr, /once confined:|opened \/etc\/passwd once confined/, 'the open neither failed nor succeeded');
  assert.equal(run.signal, 'SIGSYS', `ended by ${run.signal ?? `status ${run.status}`}: ${run.stderr}`);
  assert.equal(run.stdout, '', 'it never said it was ready, nor answered the replay');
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
      // The verifier that tried it is gone; the next one's first replay is
      // the next case's: each is confined before it reads a replay.
    }
    assert.equal(reached, 0, 'no connection reached the server');
  } finally {
    listener.close();
  }
  const next = await upload(board, 'Ada', replays['player-seed-1']);
  assert.equal(next.status, 201, JSON.stringify(next.body));
});

test('a verifier writes no file and dumps no core, as it starts or once confined, and the board goes on', async (t) => {
  const written = join(folder, 'written');
  // What a verifier does as it starts is the board's to bound: a board
  // whose verifier does it refuses every upload, and answers each.
  const starts = [
    ['writing a file', ['--write', written], /the verifier failed: it tried to write a file/],
    ['aborting', ['--abort'], /the verifier failed: it stopped on signal 6 \(Aborted\)/],
  ];
  for (const [what, options, said] of starts) {
    const broken = await sandboxedBoard(options[0].slice(2), options);
    try {
      for (const attempt of ['first', 'second']) {
        const answer = await upload(broken, 'Ada', replays['player-seed-1']);
        assert.equal(answer.status, 500, `${what}, the ${attempt} upload: ${JSON.stringify(answer.body)}`);
        assert.match(answer.body.error, said, what);
      }
    } finally {
      await broken.stop();
    }
  }
  assert.ok(!existsSync(written) || statSync(written).size === 0, 'nothing written');
  const crashed = await upload(board, 'Ada', Buffer.from('CRASH\n'));
  assert.equal(crashed.status, 500, JSON.stringify(crashed.body));
  assert.match(crashed.body.error, /the verifier failed: it stopped on signal 11 \(Segmentation fault\)/);

  // Every verifier killed so far (by SIGSYS, SIGXFSZ, SIGABRT, SIGSEGV) would
  // have left a core in the boards' folder, where the kernel names cores by a plain name.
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

const running = (pid) => existsSync(`/proc/${pid}`) && !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));

test('a verifier ends with the board that started it', async () => {
  const doomed = await startBoard(['--db', join(folder, 'doomed.sqlite'), '--verifier', testVerifier, '--verifier-seconds', '60']);
  upload(doomed, 'Ada', Buffer.from('SPIN\n')).catch(() => {});
  let spinning = [];
  for (let tries = 0; tries < 100 && !spinning.length; ++tries) {
    await sleep(50);
    spinning = verifiersOf(doomed, testVerifier);
  }
  assert.equal(spinning.length, 1, 'the verifier spins');
  await doomed.stop('SIGKILL');
  for (let tries = 0; tries < 100 && running(spinning[0]); ++tries) await sleep(50);
  assert.ok(!running(spinning[0]), 'no verifier left spinning for its minute');
});

test('the board\'s own verifier answers confined, replay after replay, from a won run to an empty file', () => {
  const cases = [
    ['a won run', replays['player-seed-3'], 0, /1 mission completed/],
    ['an empty file', Buffer.alloc(0), 2, /the file is empty/],
    ['a file larger than any upload, read and dropped', Buffer.alloc(uploadLimit + 1, 0x41), 2, /larger than the board takes/],
    ['another won run, after it', replays['player-seed-1'], 0, /1 mission completed/],
  ];
  const verified = spawnSync(verifierBinary, [], { input: framed(...cases.map(([, bytes]) => bytes)), env: {}, encoding: 'utf8' });
  assert.equal(verified.signal, null, 'killed, having made a call its filter refuses');
  assert.equal(verified.status, 0, verified.stderr);
  const [ready, ...answers] = verified.stdout.trimEnd().split('\n');
  assert.deepEqual(JSON.parse(ready), { ready: true });
  assert.equal(answers.length, cases.length, verified.stdout);
  cases.forEach(([what, , status, said], i) => {
    const check = JSON.parse(answers[i]);
    assert.equal(check.status, status, what);
    assert.match(check.said, said, what);
    assert.equal(typeof check.seconds, 'number', what);
  });
});

test('the board\'s own verifier ends where its input holds no frame, having answered those before', () => {
  const cases = [
    ['no length where one belongs', Buffer.from('ZOZEROZ-REPLAY 3\n')],
    ['a length of more digits than any', Buffer.from('1'.repeat(40))],
    ['a replay cut short', Buffer.from('1000\nZOZEROZ')],
  ];
  for (const [what, input] of cases) {
    const verified = spawnSync(verifierBinary, [], { input: Buffer.concat([framed(Buffer.alloc(0)), input]), env: {},
                                                    encoding: 'utf8' });
    assert.equal(verified.signal, null, what);
    assert.equal(verified.status, 1, what);
    assert.match(verified.stderr, /input broke off, or held no length where one belongs/, what);
    assert.equal(verified.stdout.trimEnd().split('\n').length, 2, `${what}: the ready line and the empty file's verdict`);
  }
});
