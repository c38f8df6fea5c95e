// The board's own verifier, zozeroz-board-verifier, as the real board finds
// and starts it: from beside the board's program, wherever the two are
// installed, one for each processor the board may run on.
//     node --test board/tests/verifier.test.mjs
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { boardBinary, build, playerReplays, startBoard, tempFolder, upload, verifiersOf } from './board.mjs';

const replays = playerReplays(1);
const folder = tempFolder('verifier');
after(() => rmSync(folder, { recursive: true, force: true }));

test('installed as the board\'s component, the board verifies with the verifier beside it; a board alone does not start', async () => {
  const prefix = join(folder, 'usr');
  const installed = spawnSync('cmake', ['--install', build, '--component', 'board', '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(installed.status, 0, installed.stdout + installed.stderr);
  const programs = join(prefix, 'lib/games/zozeroz');
  const [installedBoard, installedVerifier] = ['zozeroz-board', 'zozeroz-board-verifier'].map((name) => join(programs, name));
  for (const program of [installedBoard, installedVerifier]) assert.ok(existsSync(program), `${program} is installed`);

  const board = await startBoard(['--db', join(folder, 'installed.sqlite')], { program: installedBoard });
  try {
    assert.match(board.said(), new RegExp(`each started when first needed: ${installedVerifier}\\n`), board.said());
    const verified = await upload(board, 'Ada', replays['player-seed-1']);
    assert.equal(verified.status, 201, JSON.stringify(verified.body));
    assert.equal(verifiersOf(board, installedVerifier).length, 1, 'the installed verifier, not the build\'s');
  } finally {
    await board.stop();
  }

  // A board copied without its verifier says what is missing, and where, as it starts.
  const alone = join(folder, 'alone');
  mkdirSync(alone);
  copyFileSync(boardBinary, join(alone, 'zozeroz-board'));
  const cases = [
    ['serving', ['--listen', '127.0.0.1:0', '--db', join(folder, 'alone.sqlite')]],
    ['reverifying', ['--reverify', '--db', join(folder, 'alone.sqlite')]],
  ];
  for (const [what, args] of cases) {
    const started = spawnSync(join(alone, 'zozeroz-board'), args, { encoding: 'utf8', timeout: 10000 });
    assert.equal(started.status, 1, `${what}: ${started.stdout}${started.stderr}`);
    assert.match(started.stderr, new RegExp(`no verifier beside the board: ${alone}/zozeroz-board-verifier`), what);
    assert.doesNotMatch(started.stdout, /listening/, what);
  }
});

const pinnable = spawnSync('taskset', ['-c', '0,1', 'true']).status === 0;

test('the board starts one verifier for each processor it may run on, not the machine\'s, and takes no more', { skip: !pinnable && 'processors 0 and 1 are not both this test\'s to run on' }, async () => {
  const cases = [
    ['unpinned', [], availableParallelism()],
    ['under taskset -c 0,1', ['taskset', '-c', '0,1'], 2],
    ['under taskset -c 1', ['taskset', '-c', '1'], 1],
  ];
  for (const [what, wrapper, processors] of cases) {
    const board = await startBoard(['--db', join(folder, 'count.sqlite')], { wrapper });
    await board.stop();
    assert.match(board.said(), new RegExp(`: ${processors} verifier processes at most`), `${what}: ${board.said()}`);
  }

  // More uploads at once than it has processors: every worker takes one,
  // and each keeps its verifier up after it.
  const pinned = await startBoard(['--db', join(folder, 'pinned.sqlite'), '--uploads-per-minute', '1000000'],
                                  { wrapper: ['taskset', '-c', '0,1'] });
  try {
    const bodies = Object.values(replays).slice(0, 8);
    const answers = await Promise.all(bodies.map((body, i) => upload(pinned, `Pinned ${i}`, body)));
    assert.deepEqual(answers.map((answer) => answer.status), bodies.map(() => 201), JSON.stringify(answers.map((a) => a.body)));
    const pids = verifiersOf(pinned);
    assert.equal(pids.length, 2, `verifiers ${pids.join(', ')}`);
    for (const pid of pids)
      assert.match(readFileSync(`/proc/${pid}/status`, 'utf8'), /^Cpus_allowed_list:\s+0-1$/m, 'on the board\'s processors');
  } finally {
    await pinned.stop();
  }

  // --verifiers N takes no more than the processors the board may run on.
  const bounds = [['2', 0], ['3', 2]];
  for (const [count, status] of bounds) {
    const args = ['-c', '0,1', boardBinary, '--reverify', '--verifiers', count, '--db', join(folder, 'bounds.sqlite')];
    const started = spawnSync('taskset', args, { encoding: 'utf8', timeout: 10000 });
    assert.equal(started.status, status, `--verifiers ${count}: ${started.stdout}${started.stderr}`);
    if (status) assert.match(started.stderr, /--verifiers takes a whole number from 1 to 2/);
  }
});
