// The board's SQLite file on a disk that fails: the real board, with the
// calls that put its database on the disk made to fail one at a time by the
// tests' failing-writes library (tests/FailingWrites.cpp, preloaded), as a
// full disk, a failing disk, a short write and a killed board. SQLite keeps
// its own atomicity; what is shown here is the board's part: an upload whose
// run could not be stored is answered 503, never 201, every run acknowledged
// before stays, and the board takes uploads again once the disk does.
//     node --test board/tests/store.test.mjs
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { getJson, plainBuild, playerReplays, startBoard, tempFolder, upload } from './board.mjs';

const failingWrites = join(plainBuild, 'tests/libzozeroz-test-failing-writes.so');
const data = tempFolder('store-data');
const control = tempFolder('store-control');
after(() => {
  rmSync(data, { recursive: true, force: true });
  rmSync(control, { recursive: true, force: true });
});

// More runs than the failure points an upload has, each a run of its own.
const replays = Object.values(playerReplays(50));
let next = 0;
// A won run not uploaded before.
function freshRun() {
  assert.ok(next < replays.length, 'runs enough for every failure point');
  return replays[next++];
}

// The board on its SQLite file, its calls to the disk failing as armed.
const database = join(data, 'runs.sqlite');
const failing = {
  LD_PRELOAD: failingWrites,
  FAILWRITES_UNDER: data,
  FAILWRITES_CONTROL: join(control, 'control'),
  FAILWRITES_TALLY: join(control, 'tally'),
};
let serial = 0;
function arm(at, how) {
  rmSync(failing.FAILWRITES_TALLY, { force: true });
  writeFileSync(failing.FAILWRITES_CONTROL, `${++serial} ${at} ${how}\n`);
}
function disarm() {
  rmSync(failing.FAILWRITES_CONTROL, { force: true });
}
function callsCounted() {
  return existsSync(failing.FAILWRITES_TALLY) ? Number(readFileSync(failing.FAILWRITES_TALLY, 'utf8')) : 0;
}

async function tableIds(board) {
  const page = await getJson(board, 'api/runs?board=all&limit=100&offset=0');
  assert.equal(page.status, 200);
  return page.body.runs.map((run) => run.id);
}

// Every run that got its 201 is on the table.
async function assertKept(board, acknowledged, point) {
  const ids = await tableIds(board);
  for (const id of acknowledged) assert.ok(ids.includes(id), `${point}: run ${id} got its 201 and is there`);
}

const startFailing = () => startBoard(['--db', database, '--uploads-per-minute', '100000'], { env: failing });

test('an upload whose run the disk does not take is answered 503, never 201, at each of its calls to the disk, and nothing acknowledged is lost', async () => {
  if (!existsSync(failingWrites)) {
    console.log(`skipped: ${failingWrites} is not built`);
    process.exit(77);
  }
  disarm();
  let board = await startFailing();
  const acknowledged = [];
  let tried = 0, refusals = 0, kills = 0;
  try {
    // The calls one upload makes to the disk.
    arm(-1, 'count');
    const first = await upload(board, 'Counted', freshRun());
    const calls = callsCounted();
    disarm();
    assert.equal(first.status, 201);
    acknowledged.push(first.body.id);
    assert.ok(calls >= 2, `an upload writes and syncs its run: ${calls} calls`);

    for (const how of ['eio', 'enospc', 'short']) {
      for (let at = 1; at <= calls; ++at, ++tried) {
        const point = `call ${at} of ${calls}, ${how}`;
        arm(at, how);
        const answer = await upload(board, `Tried ${tried}`, freshRun());
        disarm();
        assert.ok([201, 503].includes(answer.status), `${point}: ${answer.status} ${JSON.stringify(answer.body)}`);
        if (answer.status === 201) acknowledged.push(answer.body.id);
        else ++refusals;
        await assertKept(board, acknowledged, point);
      }
    }

    // A disk that takes nothing: every upload is refused, none acknowledged.
    arm(0, 'eio');
    const refused = await upload(board, 'Refused', freshRun());
    disarm();
    assert.equal(refused.status, 503, JSON.stringify(refused.body));
    await assertKept(board, acknowledged, 'every call failing');
    ++tried;

    // And the board goes on once the disk does.
    const again = await upload(board, 'Again', freshRun());
    assert.equal(again.status, 201, JSON.stringify(again.body));
    acknowledged.push(again.body.id);
    await assertKept(board, acknowledged, 'the disk back');

    // The board killed at each of the calls of an upload: what it
    // acknowledged before is there when it starts again.
    await board.stop();
    for (let at = 1; at <= calls; ++at, ++tried) {
      board = await startFailing();
      await assertKept(board, acknowledged, `killed at call ${at - 1} of ${calls}`);
      arm(at, 'kill');
      const answer = await upload(board, `Killed ${at}`, freshRun()).catch(() => null);
      disarm();
      if (answer?.status === 201) acknowledged.push(answer.body.id);
      if ((await board.stop()) === 'SIGKILL') ++kills;
    }
    board = await startFailing();
    await assertKept(board, acknowledged, `killed at call ${calls} of ${calls}`);
    const last = await upload(board, 'After the kills', freshRun());
    assert.equal(last.status, 201, JSON.stringify(last.body));
    acknowledged.push(last.body.id);
    await assertKept(board, acknowledged, 'after the kills');
    console.log(`${tried} failure points tried on the board's SQLite file, ${calls} calls an upload: ` +
                `${refusals} uploads refused, ${kills} boards killed`);
    assert.ok(refusals > 0 && kills > 0, 'the failures reached the database');
  } finally {
    disarm();
    await board.stop();
  }
});
