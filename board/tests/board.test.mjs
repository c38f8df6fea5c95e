// The board as a service: the real zozeroz-board process on 127.0.0.1, on a
// real SQLite file and on a throwaway PostgreSQL cluster, fed the game's own
// replays and everything a hostile client might send instead.
//     node --test board/tests/board.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { connect, createServer } from 'node:net';
import { chmodSync, existsSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { boardBinary, cpuTicks, getJson, heldBack, playerReplays, root, startBoard, tempFolder, testVerifier, throwawayPostgres, upload,
         uploadLimit, verifiersOf } from './board.mjs';
import { readFileSync } from 'node:fs';
import { get } from 'node:http';
import { spawnSync } from 'node:child_process';
import { gunzipSync } from 'node:zlib';

const replays = playerReplays(8);
const golden = (name) => readFileSync(join(root, 'tests/replays', name));
const short = readFileSync(join(root, 'fuzz/corpus/replay/short-escape.zzr'));
const folder = tempFolder('board');
after(() => rmSync(folder, { recursive: true, force: true }));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Sends a request exactly as written, and resolves to the status line's code.
function rawRequest(board, text) {
  return new Promise((done, fail) => {
    const { port } = new URL(board.url);
    const socket = connect(Number(port), '127.0.0.1');
    let answer = '';
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('end', () => done(Number(answer.split(' ')[1])));
    socket.on('error', fail);
    socket.write(text);
  });
}

// A won replay with one checksum digit changed.
function tampered(bytes) {
  const text = bytes.toString('latin1');
  return Buffer.from(text.replace(/\nc 600 (\w)/, (line, d) => `\nc 600 ${d === '0' ? '1' : '0'}`), 'latin1');
}

// The same run in other bytes, each of which the replay reader forgives: a
// word spaced out, a pass number with a leading zero.
function respaced(bytes) {
  const text = bytes.toString('latin1').replace(/\nseed /, '\nseed  ').replace(/\n(\d+) down /, '\n0$1 down ');
  return Buffer.from(text, 'latin1');
}

// The same replay as a mail or a Windows editor may leave it: every line
// ending in CR LF.
function withCrLf(bytes) {
  return Buffer.from(bytes.toString('latin1').replace(/\n/g, '\r\n'), 'latin1');
}

// A won replay whose game line is an advert of 179 characters, not a version.
function advertised(bytes) {
  const advert = 'game https://evil.example/free-coins?code=';
  return Buffer.from(bytes.toString('latin1').replace(/\ngame [^\n]*/, `\n${advert.padEnd(179, 'x')}`), 'latin1');
}

// A run's replay as the board sends it to a client that says it reads
// `accept` (or says nothing of what it reads): its headers and its bytes.
function replayAsSent(board, id, accept) {
  return new Promise((done, fail) => {
    get(`${board.url}api/runs/${id}/replay`, { headers: accept === undefined ? {} : { 'Accept-Encoding': accept } }, (answer) => {
      const parts = [];
      answer.on('data', (part) => parts.push(part));
      answer.on('end', () => done({ status: answer.statusCode, headers: answer.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
}

// The table as the board serves it, every page of it.
async function wholeTable(board, query = 'board=all') {
  const runs = [];
  for (let offset = 0; ; offset += 100) {
    const page = await getJson(board, `api/runs?${query}&limit=100&offset=${offset}`);
    assert.equal(page.status, 200);
    runs.push(...page.body.runs);
    if (page.body.runs.length < 100) return runs;
  }
}

// What the board makes of players' wins and of every bad upload, on a store.
async function serveTheApi(t, database) {
  const board = await startBoard(['--db', database, '--web', join(root, 'build-web'), '--uploads-per-minute', '1000']);
  try {
    // Wins uploaded in any order rank in order of their times.
    const order = ['player-seed-5', 'player-seed-2', 'player-seed-3', 'player-seed-1'];
    const ids = {}, times = {};
    for (const name of order) {
      const answer = await upload(board, `Pilot ${name.slice(-1)}`, replays[name]);
      assert.equal(answer.status, 201, JSON.stringify(answer.body));
      assert.deepEqual(Object.keys(answer.body).sort(),
                       ['daily', 'deaths', 'formatVersion', 'gameVersion', 'id', 'name', 'passes', 'rank', 'seed', 'time', 'timeText', 'uploadedAt']);
      assert.equal(answer.body.deaths, 0);
      assert.match(answer.headers.get('server-timing'), /^verify;dur=[\d.]+, rules;dur=[\d.]+(, start;dur=[\d.]+)?, store;dur=[\d.]+$/);
      ids[name] = answer.body.id;
      times[name] = answer.body.time;
    }
    const ranked = [...order].sort((a, b) => times[a] - times[b]);
    const table = await wholeTable(board);
    assert.deepEqual(table.map((run) => run.id), ranked.map((name) => ids[name]));
    assert.deepEqual(table.map((run) => run.rank), [1, 2, 3, 4]);
    for (let i = 1; i < table.length; ++i) assert.ok(table[i - 1].time <= table[i].time);
    const one = await getJson(board, `api/runs/${ids['player-seed-3']}`);
    assert.equal(one.body.rank, ranked.indexOf('player-seed-3') + 1);
    const bytes = Buffer.from(await (await fetch(`${board.url}api/runs/${ids['player-seed-3']}/replay`)).arrayBuffer());
    assert.ok(bytes.equals(replays['player-seed-3']), 'a replay the game wrote is kept as it was');
    // Kept compressed: sent so to a client that reads gzip, plain to one that does not.
    for (const [accept, gzipped] of [[undefined, false], ['gzip', true], ['br;q=1, GZIP;q=0.5', true], ['gzip;q=0', false], ['br', false]]) {
      const sent = await replayAsSent(board, ids['player-seed-3'], accept);
      assert.equal(sent.status, 200);
      assert.equal(sent.headers['content-encoding'], gzipped ? 'gzip' : undefined, accept);
      assert.equal(sent.headers.vary, 'Accept-Encoding');
      assert.ok((gzipped ? gunzipSync(sent.body) : sent.body).equals(replays['player-seed-3']), accept);
      if (gzipped) assert.ok(sent.body.length * 2 < bytes.length, `${sent.body.length} bytes of ${bytes.length}`);
    }

    // A pause buys no time: the first seed's run with 4,200 passes paused in
    // the middle of its mission, the same run otherwise, is that much slower.
    const paused = await upload(board, 'Patient', replays['paused-seed-1']);
    assert.equal(paused.status, 201, JSON.stringify(paused.body));
    assert.equal(paused.body.time, times['player-seed-1'] + 4200);

    // A copy in other bytes is the run it copies, and is kept as the game writes it.
    for (const [how, copied, win] of [['respaced', respaced, 'player-seed-2-1'], ['in CR LF', withCrLf, 'player-seed-2-5']]) {
      const copy = await upload(board, 'Copycat', copied(replays['player-seed-5']));
      assert.equal(copy.status, 409, `${how}: ${JSON.stringify(copy.body)}`);
      assert.equal(copy.body.id, ids['player-seed-5'], how);
      const copiedWin = await upload(board, 'Spacey', copied(replays[win]));
      assert.equal(copiedWin.status, 201, `${how}: ${JSON.stringify(copiedWin.body)}`);
      const kept = Buffer.from(await (await fetch(`${board.url}api/runs/${copiedWin.body.id}/replay`)).arrayBuffer());
      assert.ok(kept.equals(replays[win]), `${how}: kept as the game wrote it, not as uploaded`);
    }

    // Every way an upload can be wrong, with its status and its words.
    const cases = [
      ['a replay without a completed mission', 'Ada', short, 422, /completes no mission: 261 passes/],
      ['a tampered replay', 'Ada', tampered(replays['player-seed-2']), 422, /does not verify: the game differs from the recording at pass 600: /],
      ['the autopilot\'s own run', 'Ada', golden('won-seed-4.zzr'), 422, /the autopilot flew this run/],
      ['the autopilot\'s own run without its pilot line', 'Ada', Buffer.from(golden('won-seed-4.zzr').toString('latin1').replace('pilot autopilot\n', ''), 'latin1'),
       422, /the autopilot flew this run \(its demo on seed 4\)/],
      ['a won run padded with empty lines', 'Ada', Buffer.concat([replays['player-seed-3-1'], Buffer.alloc(500000, 0x0a)]), 422,
       /expected nothing after the end line/],
      ['a line standing for two billion passes', 'Ada', Buffer.from('ZOZEROZ-REPLAY 2\ngame 1.0.0\nseed 1\n2147483646 other - -----\n'),
       422, /line 4: expected an event/],
      ['a newer format', 'Ada', Buffer.from('ZOZEROZ-REPLAY 4\ngame 9.0.0\nseed 1\n'), 422, /newer than the version 3 this game reads/],
      ['binary bytes', 'Ada', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 3]), 422, /not a replay this game can read: line 1 holds the byte 0x89/],
      ['a won run whose lines end in a carriage return alone', 'Ada', Buffer.from(replays['player-seed-3-2'].toString('latin1').replace(/\n/g, '\r'), 'latin1'),
       422, /line 1 holds a carriage return \(0x0d\) that no line feed follows/],
      ['an empty body', 'Ada', Buffer.alloc(0), 422, /the file is empty/],
      ['a body past the largest upload', 'Ada', Buffer.alloc(uploadLimit + 1, 0x41), 413,
       /larger than the board takes \(11 MiB, a run of 432000 passes\)/],
      ['the same replay again', 'Ada', replays['player-seed-5'], 409, /this run is already on the board/],
      ['the same keys with Enter held back a period of the rules', 'Eve', heldBack(replays['player-seed-5'], 420), 409,
       /this run is already on the board/],
      ['the autopilot\'s own run with Enter held back a period', 'Ada', heldBack(golden('won-seed-4.zzr'), 840), 422,
       /the autopilot flew this run \(its demo on seed 4\)/],
      ['a name too long', 'A'.repeat(25), replays['player-seed-5-1'], 400, /longer than 24 characters/],
      ['no name', '', replays['player-seed-5-1'], 400, /a name is needed/],
      ['a name with a control character', 'Ada\u001b[31m', replays['player-seed-5-1'], 400, /not printable/],
      ['a name with a soft hyphen, which shows as none', 'Ada\u00ad', replays['player-seed-5-1'], 400,
       /the name holds U\+00AD, a character that cannot be seen/],
      ['a name with a variation selector', 'Ada\ufe0f', replays['player-seed-5-1'], 400, /U\+FE0F, a character that cannot be seen/],
      ['a name with a tag letter', 'Ada\u{e0041}', replays['player-seed-5-1'], 400, /U\+E0041, a character that cannot be seen/],
      ['a name of a Hangul filler alone', '\u3164', replays['player-seed-5-1'], 400, /U\+3164, a character that cannot be seen/],
      ['a name of Braille blanks', '\u2800\u2800', replays['player-seed-5-1'], 400, /U\+2800, a character that cannot be seen/],
      ['an advert where the game names its version', 'Ada', advertised(replays['player-seed-5-1']), 422,
       /not a replay this game can read: line 2: expected "game VERSION"/],
    ];
    for (const [what, name, body, status, said] of cases) {
      const answer = await upload(board, name, body);
      assert.equal(answer.status, status, `${what}: ${JSON.stringify(answer.body)}`);
      assert.match(answer.body.error, said, what);
    }
    assert.equal((await upload(board, 'Ada', replays['player-seed-5'])).body.id, ids['player-seed-5'], 'a duplicate names the run it repeats');
    assert.equal((await upload(board, 'Eve', heldBack(replays['player-seed-5'], 420))).body.id, ids['player-seed-5'],
                 'so does the same run with its Enter held back');
    const offPeriod = await upload(board, 'Eve', heldBack(replays['player-seed-5'], 1));
    assert.equal(offPeriod.status, 422, 'held back a pass, the same keys no longer win');
    assert.match(offPeriod.body.error, /completes no mission|does not verify/);
    // A name of markup is a name like any other: stored, and given back as the same text.
    const markup = '<script>go()</script>';
    const named = await upload(board, markup, replays['player-seed-5-2']);
    assert.equal(named.status, 201, JSON.stringify(named.body));
    assert.equal((await getJson(board, `api/runs/${named.body.id}`)).body.name, markup);
    // A name typed with its accent apart is stored composed, as the same name typed with it.
    const accented = await upload(board, 'Jose\u0301', replays['player-seed-5-1']);
    assert.equal(accented.status, 201, JSON.stringify(accented.body));
    assert.equal(accented.body.name, 'Jos\u00e9');
    assert.equal((await getJson(board, `api/runs/${accented.body.id}`)).body.name, 'Jos\u00e9');
    assert.ok((await wholeTable(board)).some((run) => run.id === accented.body.id && run.name === 'Jos\u00e9'));
    assert.equal(await rawRequest(board, 'GET /%E0%A4%A HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n'), 400);
    assert.equal(await rawRequest(board, 'GET /play/../../etc/passwd HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n'), 403);
    assert.equal(await rawRequest(board, 'GET /play/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n'), 403);
    assert.equal((await getJson(board, 'api/runs?board=daily&date=yesterday')).status, 400);
    assert.equal((await getJson(board, 'api/runs?limit=1000')).status, 400);
    assert.equal((await getJson(board, 'api/runs/999999')).status, 404);
    assert.deepEqual((await getJson(board, 'health')).body.ok, true, 'the board answers after all of them');
  } finally {
    assert.equal(await board.stop(), 0, board.said());
  }
}

test('on a real SQLite file: players\' wins rank in order, and every bad upload gets its status and message', async (t) => {
  await serveTheApi(t, join(folder, 'api.sqlite'));
});

test('nothing acknowledged is lost when the board is killed in the middle of a burst', async () => {
  const database = join(folder, 'killed.sqlite');
  let board = await startBoard(['--db', database, '--uploads-per-minute', '100000']);
  const names = Object.keys(replays).filter((name) => /-\d+$/.test(name));
  const acknowledged = [];
  let kill;
  const killed = new Promise((done) => { kill = done; });
  const burst = names.map((name, i) => upload(board, `Burst ${i}`, replays[name]).then((answer) => {
    if (answer.status === 201) acknowledged.push(answer.body.id);
    if (acknowledged.length === 5) kill();
  }).catch(() => {}));
  await killed;
  await board.stop('SIGKILL');
  await Promise.all(burst);
  assert.ok(acknowledged.length >= 5 && acknowledged.length < names.length, `${acknowledged.length} acknowledged of ${names.length}`);
  board = await startBoard(['--db', database]);
  try {
    const table = await wholeTable(board);
    for (const id of acknowledged) assert.ok(table.some((run) => run.id === id), `run ${id} got its 201 and is there`);
    assert.deepEqual(table.map((run) => run.rank), table.map((run, i) => i + 1));
    for (let i = 1; i < table.length; ++i) assert.ok(table[i - 1].time <= table[i].time, 'fastest first');
    assert.equal(new Set(table.map((run) => run.id)).size, table.length, 'each run once');
  } finally {
    await board.stop();
  }
});

test('one verifier process verifies upload after upload, each with its own verdict, in any order', async () => {
  const board = await startBoard(['--db', join(folder, 'pool.sqlite'), '--verifiers', '1', '--uploads-per-minute', '1000']);
  try {
    const won = (name, seed) => [`a won run on seed ${seed}`, replays[name], 201, seed];
    const sequence = [
      won('player-seed-1-1', 1),
      ['a tampered run', tampered(replays['player-seed-2-1']), 422, /does not verify: the game differs from the recording at pass 600: /],
      ['a replay without a completed mission', short, 422, /completes no mission: 261 passes/],
      won('player-seed-2-1', 2),
      won('player-seed-3-1', 3),
      ['a replay without a completed mission', short, 422, /completes no mission: 261 passes/],
      ['a tampered run', tampered(replays['player-seed-3-2']), 422, /does not verify: the game differs from the recording at pass 600: /],
      ['binary bytes', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 3]), 422, /not a replay this game can read/],
      won('player-seed-5-1', 5),
      ['an empty body', Buffer.alloc(0), 422, /the file is empty/],
      won('player-seed-1-2', 1),
    ];
    const seen = new Set();
    const starts = [];
    for (const [what, body, status, expected] of sequence) {
      const answer = await upload(board, 'Ada', body);
      assert.equal(answer.status, status, `${what}: ${JSON.stringify(answer.body)}`);
      if (status === 201) {
        assert.equal(answer.body.seed, expected, `${what}: its own verdict, not another upload's`);
        starts.push(/start;dur=/.test(answer.headers.get('server-timing')));
      } else {
        assert.match(answer.body.error, expected, what);
      }
      for (const pid of verifiersOf(board)) seen.add(pid);
    }
    assert.equal(seen.size, 1, `one verifier process for them all: ${[...seen]}`);
    assert.deepEqual(starts, [true, false, false, false, false], 'started for the first upload alone');
  } finally {
    await board.stop();
  }
});

test('a verifier that crashes, is killed mid-verification or runs past its CPU time costs that upload alone, and another takes its place; one killed between uploads costs none', async () => {
  const board = await startBoard(['--db', join(folder, 'isolated.sqlite'), '--verifier', testVerifier, '--verifier-seconds', '1',
                                  '--verifiers', '1', '--uploads-per-minute', '1000']);
  // Kills the verifier from outside once it has spun a twentieth of a second
  // on the replay in hand: it was idle before, and its limit is a second.
  const killedMidway = async () => {
    const [pid] = verifiersOf(board);
    const idle = cpuTicks(pid);
    const answer = upload(board, 'Ada', Buffer.from('SPIN\n'));
    for (let tries = 0; tries < 1000 && cpuTicks(pid) !== null && cpuTicks(pid) < idle + 5; ++tries) await sleep(5);
    process.kill(pid, 'SIGKILL');
    return answer;
  };
  const cases = [
    ['it crashes', () => upload(board, 'Ada', Buffer.from('CRASH\n')), 500,
     /^the replay could not be verified: the verifier failed: it stopped on signal 11 \(Segmentation fault\)$/],
    ['it is killed in the middle of a verification', killedMidway, 500,
     /^the replay could not be verified: the verifier failed: it was killed$/],
    ['it runs past its CPU time', () => upload(board, 'Ada', Buffer.from('SPIN\n')), 422,
     /^the replay ran past the 1 second of CPU a verification may take$/],
  ];
  const good = ['player-seed-1', 'player-seed-2', 'player-seed-3', 'player-seed-5', 'paused-seed-1'].values();
  try {
    assert.equal((await upload(board, 'Ada', replays[good.next().value])).status, 201);
    for (const [what, misbehave, status, said] of cases) {
      const [before] = verifiersOf(board);
      const answer = await misbehave();
      assert.equal(answer.status, status, `${what}: ${JSON.stringify(answer.body)}`);
      assert.match(answer.body.error, said, what);
      const next = await upload(board, 'Ada', replays[good.next().value]);
      assert.equal(next.status, 201, `the upload after: ${JSON.stringify(next.body)}`);
      assert.match(next.headers.get('server-timing'), /start;dur=/, `${what}: a verifier was started for the upload after`);
      const after = verifiersOf(board);
      assert.equal(after.length, 1, `${what}: one verifier, the old one reaped`);
      assert.notEqual(after[0], before, `${what}: another verifier process`);
    }

    // One killed between two uploads is found ended before the next is handed
    // over: that upload gets a new verifier and never knows.
    const [idle] = verifiersOf(board);
    process.kill(idle, 'SIGKILL');
    for (let tries = 0; tries < 200 && !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${idle}/stat`, 'utf8')); ++tries) await sleep(10);
    const next = await upload(board, 'Ada', replays[good.next().value]);
    assert.equal(next.status, 201, JSON.stringify(next.body));
    assert.match(next.headers.get('server-timing'), /start;dur=/);
    assert.match(board.said(), /a verifier ended or spoke out of turn between replays \(it was killed\); another takes its place/);
  } finally {
    await board.stop();
  }
});

// A replay sent as a form's file, as curl -F sends one, is wrapped in the
// form's boundary and headers: the board says to send the replay itself as
// the body, and the command it names takes the same file.
test('an upload of a form with the replay in it is refused 415 with the way to send the replay as the body', async (t) => {
  const board = await startBoard(['--db', join(folder, 'form.sqlite'), '--uploads-per-minute', '1000']);
  try {
    const replay = replays['player-seed-1-5'];
    const boundary = '------------------------d74496d66958873e';
    const form = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="run.zzr"\r\n` +
                  'Content-Type: application/octet-stream\r\n\r\n', 'latin1'),
      replay, Buffer.from(`\r\n--${boundary}--\r\n`, 'latin1')]);
    const byHand = await upload(board, 'Ada', form, { 'Content-Type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(byHand.status, 415, JSON.stringify(byHand.body));
    assert.match(byHand.body.error, /the replay itself as the upload's body, not a form .* curl --data-binary @FILE/);

    if (spawnSync('curl', ['--version']).status !== 0) {
      t.skip('curl is not installed here');
      return;
    }
    const file = join(folder, 'form-run.zzr');
    writeFileSync(file, replay);
    const curl = (...how) => {
      const sent = spawnSync('curl', ['-sS', '-w', '\n%{http_code}', ...how, `${board.url}api/runs?name=Ada`], { encoding: 'utf8' });
      const lines = sent.stdout.trimEnd().split('\n');
      return { status: Number(lines.pop()), body: JSON.parse(lines.join('\n')) };
    };
    const formed = curl('-F', `file=@${file}`);
    assert.equal(formed.status, 415, JSON.stringify(formed.body));
    assert.equal(formed.body.error, byHand.body.error);
    const asBody = curl('--data-binary', `@${file}`);
    assert.equal(asBody.status, 201, JSON.stringify(asBody.body));
  } finally {
    assert.equal(await board.stop(), 0, board.said());
  }
});

test('a file that claims two billion passes is refused at once, and twelve of them cost a real upload nothing', async () => {
  const board = await startBoard(['--db', join(folder, 'spin.sqlite'), '--uploads-per-minute', '1000']);
  try {
    const spin = Buffer.from('ZOZEROZ-REPLAY 2\ngame 1.0.0\nseed 1\n2147483646 other - -----\n');
    const timed = async (name, body) => {
      const began = performance.now();
      const answer = await upload(board, name, body);
      return { ...answer, ms: performance.now() - began };
    };
    const alone = await timed('Spinner', spin);
    assert.equal(alone.status, 422);
    assert.ok(alone.ms < 1000, `refused after ${alone.ms} ms`);
    const answers = await Promise.all([...Array.from({ length: 12 }, (_, i) => timed(`Spinner ${i}`, spin)),
                                       timed('Ada', replays['player-seed-2'])]);
    const real = answers.pop();
    assert.equal(real.status, 201, JSON.stringify(real.body));
    assert.ok(real.ms < 5000, `the real upload answered after ${real.ms} ms`);
    for (const answer of answers) assert.equal(answer.status, 422);
  } finally {
    await board.stop();
  }
});

test('--reverify gives a stored run the time the rules count now and takes off a copy stored before runs had digests', async () => {
  const database = join(folder, 'retimed.sqlite');
  let board = await startBoard(['--db', database]);
  const first = await upload(board, 'Ada', replays['player-seed-2']);
  assert.equal(first.status, 201);
  await board.stop();
  // As a board of the version before left them: a time without the pauses,
  // no digest, and a copy of the run in other bytes.
  const copy = Buffer.from(replays['player-seed-2'].toString('latin1').replaceAll('seed ', 'seed  '), 'latin1');
  const sql = spawnSync('sqlite3', [database], {
    input: `UPDATE runs SET time_passes = time_passes - 90, run_digest = NULL WHERE id = ${first.body.id};
            INSERT INTO runs (name, time_passes, mission_pass, seed, daily, game_version, format_version, deaths, uploaded_at, replay_hash, replay)
              SELECT 'Copycat', time_passes, mission_pass, seed, daily, game_version, format_version, deaths, '2026-12-17T00:00:00.000Z',
                     'another hash', X'${copy.toString('hex')}' FROM runs WHERE id = ${first.body.id};`,
    encoding: 'utf8' });
  assert.equal(sql.status, 0, sql.stderr);
  const reverified = spawnSync(boardBinary, ['--reverify', '--db', database], { encoding: 'utf8' });
  assert.equal(reverified.status, 0, reverified.stderr);
  assert.match(reverified.stdout, new RegExp(`run ${first.body.id} takes the time ${first.body.timeText.replace('.', '\\.')}, not .*: a pause counts\n`));
  assert.match(reverified.stdout, new RegExp(`run ${first.body.id + 1} no longer verifies: it is the same run as run ${first.body.id}\n`));
  assert.match(reverified.stdout, /reverified 2 runs: 1 on the table, 1 no longer verify\n$/);
  board = await startBoard(['--db', database]);
  try {
    const table = await wholeTable(board);
    assert.deepEqual(table.map((run) => [run.id, run.time]), [[first.body.id, first.body.time]]);
    const bytes = Buffer.from(await (await fetch(`${board.url}api/runs/${first.body.id + 1}/replay`)).arrayBuffer());
    assert.ok(!bytes.equals(replays['player-seed-2']), 'the copy left the table as it was');
    assert.equal((await upload(board, 'Again', replays['player-seed-2'])).status, 409, 'the run is known by its digest now');
  } finally {
    await board.stop();
  }
});

test('--reverify takes off the table a copy held back on the title that was stored before a run was known from its Enter', async () => {
  const database = join(folder, 'held-back.sqlite');
  let board = await startBoard(['--db', database]);
  const first = await upload(board, 'Ada', replays['player-seed-3']);
  assert.equal(first.status, 201);
  assert.equal((await upload(board, 'Copycat', heldBack(replays['player-seed-3'], 4200))).status, 409);
  await board.stop();
  // As a board of the version before kept it: the copy under a digest of its own.
  const copy = heldBack(replays['player-seed-3'], 4200);
  const sql = spawnSync('sqlite3', [database], {
    input: `INSERT INTO runs (name, time_passes, mission_pass, seed, daily, game_version, format_version, deaths, uploaded_at, replay_hash, replay, run_digest)
              SELECT 'Copycat', time_passes, mission_pass + 4200, seed, daily, game_version, format_version, deaths, '2026-12-17T00:00:00.000Z',
                     'another hash', X'${copy.toString('hex')}', '${'0'.repeat(64)}' FROM runs WHERE id = ${first.body.id};`,
    encoding: 'utf8' });
  assert.equal(sql.status, 0, sql.stderr);
  const reverified = spawnSync(boardBinary, ['--reverify', '--db', database], { encoding: 'utf8' });
  assert.equal(reverified.status, 0, reverified.stderr);
  assert.match(reverified.stdout, new RegExp(`^run \\d+ no longer verifies: it is the same run as run ${first.body.id}\n`));
  assert.match(reverified.stdout, /reverified 2 runs: 1 on the table, 1 no longer verify\n$/);
  board = await startBoard(['--db', database]);
  try {
    assert.deepEqual((await wholeTable(board)).map((run) => run.id), [first.body.id]);
  } finally {
    await board.stop();
  }
});

test('runs a board kept uncompressed stay downloadable after it brings its database up, and --reverify compresses them', async () => {
  const database = join(folder, 'uncompressed.sqlite');
  let board = await startBoard(['--db', database]);
  const ids = [];
  for (const name of ['player-seed-1', 'player-seed-5']) {
    const answer = await upload(board, 'Ada', replays[name]);
    assert.equal(answer.status, 201);
    ids.push(answer.body.id);
  }
  await board.stop();
  const sqlite = (input) => {
    const run = spawnSync('sqlite3', [database], { input, encoding: 'latin1' });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout;
  };
  const kept = () => sqlite('SELECT replay_coding, length(replay) FROM runs ORDER BY id;');
  const sizes = [replays['player-seed-1'].length, replays['player-seed-5'].length];
  assert.match(kept(), /^gzip\|(\d+)\ngzip\|(\d+)\n$/);
  kept().trim().split('\n').forEach((row, i) => assert.ok(Number(row.split('|')[1]) * 2 < sizes[i], row));
  // As the board before this one kept them: uncompressed, in a schema without their coding.
  sqlite(ids.map((id, i) => `UPDATE runs SET replay = X'${replays[['player-seed-1', 'player-seed-5'][i]].toString('hex')}' WHERE id = ${id};`).join('\n') +
         'ALTER TABLE runs DROP COLUMN replay_coding; DELETE FROM board_schema WHERE version >= 3;');
  board = await startBoard(['--db', database]);
  try {
    for (const [i, id] of ids.entries()) {
      for (const accept of [undefined, 'gzip']) {
        const sent = await replayAsSent(board, id, accept);
        assert.equal(sent.headers['content-encoding'], undefined, 'sent as it is kept');
        assert.ok(sent.body.equals(replays[['player-seed-1', 'player-seed-5'][i]]));
      }
    }
  } finally {
    await board.stop();
  }
  assert.match(kept(), /^identity\|\d+\nidentity\|\d+\n$/);
  const reverified = spawnSync(boardBinary, ['--reverify', '--db', database], { encoding: 'utf8' });
  assert.match(reverified.stdout, /reverified 2 runs: 2 on the table, 0 no longer verify\n$/, reverified.stderr);
  assert.match(kept(), /^gzip\|\d+\ngzip\|\d+\n$/);
  board = await startBoard(['--db', database]);
  try {
    assert.ok((await replayAsSent(board, ids[1], undefined)).body.equals(replays['player-seed-5']));
  } finally {
    await board.stop();
  }
});

// Each way the database can be taken from under a running board: what is
// done to its files, and whether the file the board opened is still the one
// its path names (so that the runs stored before are kept).
const takenAway = [
  ['removed', (database) => removeDatabase(database), false],
  ['replaced by an empty file', (database) => { removeDatabase(database); writeFileSync(database, ''); }, false],
  ['replaced by a database of another program', (database) => {
    removeDatabase(database);
    // Where the sqlite3 program is not installed, an empty file stands for it.
    spawnSync('sqlite3', [database, 'CREATE TABLE notes (line TEXT)']);
    if (!existsSync(database)) writeFileSync(database, '');
  }, false],
  ['left, its log and index removed', (database) => { rmSync(`${database}-wal`); rmSync(`${database}-shm`); }, true],
];

function removeDatabase(database) {
  for (const ending of ['', '-wal', '-shm']) rmSync(database + ending, { force: true });
}

test('a database removed or replaced under the running board costs a 503, never a 201 for a run it cannot keep, and /health says so', async () => {
  const names = Object.keys(replays);
  for (const [i, [what, takeAway, same]] of takenAway.entries()) {
    const database = join(folder, `taken-${i}.sqlite`);
    let board = await startBoard(['--db', database, '--verifiers', '2', '--uploads-per-minute', '1000']);
    const acknowledged = [];
    try {
      // Both verification workers and a query worker hold the file open.
      const before = await Promise.all(names.slice(0, 4).map((name) => upload(board, `Before ${name}`, replays[name])));
      assert.deepEqual(before.map((answer) => answer.status), [201, 201, 201, 201], what);
      if (same) acknowledged.push(...before.map((answer) => answer.body));
      assert.equal((await getJson(board, 'health')).status, 200, what);
      takeAway(database);
      const statuses = [];
      for (const name of names.slice(4, 12)) {
        const answer = await upload(board, `After ${name}`, replays[name]);
        statuses.push(answer.status);
        if (answer.status === 201) {
          acknowledged.push(answer.body);
          continue;
        }
        assert.equal(answer.status, 503, `${what}: ${JSON.stringify(answer.body)}`);
        assert.deepEqual(answer.body, { error: 'the board\'s database is not available' }, what);
      }
      assert.ok(statuses.slice(0, 2).every((status) => status === 503), `${what}: the board notices at once: ${statuses}`);
      assert.match(board.said(), /zozeroz-board: the database failed: /, what);
      if (!same) {
        assert.deepEqual(statuses, Array(8).fill(503), `${what}: no upload is acknowledged`);
        for (let ask = 0; ask < 4; ++ask) {
          const health = await getJson(board, 'health');
          assert.equal(health.status, 503, `${what}, health ${ask + 1}`);
          assert.deepEqual(health.body, { error: 'the board\'s database is not available' }, what);
        }
      }
    } finally {
      await board.stop();
    }
    // Whatever the board acknowledged is in the database its path names.
    board = await startBoard(['--db', database]);
    try {
      for (const run of acknowledged) {
        const stored = await getJson(board, `api/runs/${run.id}`);
        assert.equal(stored.status, 200, `${what}: run ${run.id} got its 201 and is there`);
        assert.equal(stored.body.name, run.name, what);
      }
    } finally {
      await board.stop();
    }
  }
});

test('a database file the board can no longer write makes /health say so, and one writable again makes it well', async (t) => {
  const database = join(folder, 'read-only.sqlite');
  // Root writes whatever a file's mode says: it is held back by a file made
  // immutable instead, where the file system lets one be.
  const asRoot = process.getuid?.() === 0;
  const board = await startBoard(['--db', database, '--uploads-per-minute', '1000']);
  try {
    assert.equal((await upload(board, 'Ada', replays['player-seed-1'])).status, 201);
    assert.equal((await getJson(board, 'health')).body.ok, true);
    if (asRoot) {
      const made = spawnSync('chattr', ['+i', database], { encoding: 'utf8' });
      if (made.status !== 0) {
        t.skip(`running as root, and chattr +i is not available here to hold the file back: ${made.error ?? made.stderr}`);
        return;
      }
    } else {
      chmodSync(database, 0o444);
    }
    try {
      for (let i = 0; i < 4; ++i) {
        const health = await getJson(board, 'health');
        assert.equal(health.status, 503, `ask ${i + 1}`);
        assert.deepEqual(health.body, { error: 'the board\'s database is not available' });
      }
      assert.match(board.said(), /the database failed: the database .* is read-only/);
    } finally {
      if (asRoot) spawnSync('chattr', ['-i', database]);
      else chmodSync(database, 0o644);
    }
    const health = await getJson(board, 'health');
    assert.equal(health.status, 200);
    assert.equal(health.body.ok, true);
    assert.equal((await upload(board, 'Ada', replays['player-seed-2'])).status, 201);
  } finally {
    await board.stop();
  }
});

test('SIGTERM lets the uploads in hand finish before the board stops', async () => {
  const board = await startBoard(['--db', join(folder, 'stopping.sqlite')]);
  const inHand = upload(board, 'Ada', replays['player-seed-3']);
  await new Promise((r) => setTimeout(r, 50));
  const stopped = board.stop('SIGTERM');
  assert.equal((await inHand).status, 201);
  assert.equal(await stopped, 0);
  assert.match(board.said(), /zozeroz-board: stopped/);
});

test('ZOZEROZ_NOW names the board\'s day, for its daily table and the moment of an upload, and a value it cannot read is named once', async () => {
  const cases = [
    // The setting, and the day it names (null: refused, the system clock's day).
    ['1797422400', '2026-12-16'],
    ['1797422400x', null],
  ];
  for (const [setting, day] of cases) {
    const board = await startBoard(['--db', join(folder, `clock-${day ?? 'refused'}.sqlite`)], { env: { ZOZEROZ_NOW: setting } });
    try {
      const daily = await getJson(board, 'api/runs?board=daily');
      assert.equal(daily.status, 200);
      const uploaded = await upload(board, 'Ada', replays['player-seed-1']);
      assert.equal(uploaded.status, 201, JSON.stringify(uploaded.body));
      assert.equal(uploaded.body.daily, null, 'a run on another seed than the day\'s');
      const warnings = board.said().split('\n').filter((line) => line.includes('ZOZEROZ_NOW'));
      if (day) {
        assert.equal(daily.body.date, day);
        assert.match(uploaded.body.uploadedAt, new RegExp(`^${day}T12:00:\\d\\d\\.\\d{3}Z$`), 'its clock runs on from noon');
        assert.deepEqual(warnings, []);
      } else {
        assert.match(daily.body.date, /^\d{4}-\d\d-\d\d$/);
        assert.deepEqual(warnings, [`zozeroz: warning: ZOZEROZ_NOW is "${setting}", not whole seconds since 1970 from 0 to 253402300799; the system's clock is used`]);
      }
    } finally {
      assert.equal(await board.stop(), 0, board.said());
    }
  }
});

test('--reverify takes off the table a run that no longer verifies, keeps its replay, and puts it back when it does', async () => {
  const database = join(folder, 'reverify.sqlite');
  let board = await startBoard(['--db', database]);
  for (const name of ['player-seed-1', 'player-seed-3'])
    assert.equal((await upload(board, 'Ada', replays[name])).status, 201);
  await board.stop();
  const reverify = (verifier) => spawnSync(boardBinary, ['--reverify', '--db', database, '--verifier', verifier], { encoding: 'utf8' });
  const changed = reverify(`${testVerifier} --rules-changed-for 3`);
  assert.equal(changed.status, 0, changed.stderr);
  assert.match(changed.stdout, /run \d+ no longer verifies: the game differs from the recording at pass 60: ship\nreverified 2 runs: 1 on the table, 1 no longer verify\n$/);
  board = await startBoard(['--db', database]);
  try {
    const table = await wholeTable(board);
    assert.deepEqual(table.map((run) => run.seed), [1]);
    const dropped = (await getJson(board, 'api/runs/2')).body;
    assert.equal(dropped.listed, false);
    assert.equal(dropped.rank, 0);
    assert.match(dropped.note, /no longer verifies under zozeroz 1\.0\.0/);
    const bytes = Buffer.from(await (await fetch(`${board.url}api/runs/2/replay`)).arrayBuffer());
    assert.ok(bytes.equals(replays['player-seed-3']), 'still downloadable');
  } finally {
    await board.stop();
  }
  assert.match(reverify(testVerifier).stdout, /reverified 2 runs: 2 on the table, 0 no longer verify/);
});

test('200 idle connections do not keep an upload waiting, and a client that trickles is cut off', async () => {
  // All from 127.0.0.1, which may hold them all: none is turned away for being one address's too many.
  const board = await startBoard(['--db', join(folder, 'load.sqlite'), '--connections-per-address', '1000']);
  const { port } = new URL(board.url);
  const idle = [];
  try {
    for (let i = 0; i < 200; ++i) {
      idle.push(await new Promise((done, fail) => {
        const socket = connect(Number(port), '127.0.0.1', () => done(socket));
        socket.on('error', fail);
      }));
    }
    const answer = await upload(board, 'Ada', replays['player-seed-2']);
    assert.equal(answer.status, 201);

    const began = performance.now();
    const cutOff = await new Promise((done) => {
      const socket = connect(Number(port), '127.0.0.1');
      const request = 'POST /api/runs?name=Slow HTTP/1.1\r\nHost: b\r\nContent-Length: 1000\r\n\r\n';
      let sent = 0;
      const drip = setInterval(() => { if (!socket.destroyed) socket.write(request[sent++ % request.length]); }, 1000);
      socket.on('close', () => { clearInterval(drip); done(performance.now() - began); });
      socket.on('error', () => {});
    });
    assert.ok(cutOff >= 9000 && cutOff < 20000, `cut off after ${cutOff} ms`);
  } finally {
    idle.forEach((socket) => socket.destroy());
    await board.stop();
  }
});

test('on PostgreSQL: the same API, and two boards on one database keep one table', async (t) => {
  const postgres = await throwawayPostgres();
  if (!postgres) {
    t.skip('PostgreSQL is not installed here (Debian\'s postgresql package)');
    return;
  }
  try {
    await serveTheApi(t, postgres.url);
    const boards = [await startBoard(['--db', postgres.url, '--uploads-per-minute', '1000']),
                    await startBoard(['--db', postgres.url, '--uploads-per-minute', '1000'])];
    try {
      const before = (await wholeTable(boards[0])).length;
      const names = ['player-seed-1-3', 'player-seed-2-3', 'player-seed-3-3', 'player-seed-5-3', 'player-seed-1-4', 'player-seed-2-4'];
      const answers = await Promise.all(names.map((name, i) => upload(boards[i % 2], `Twin ${i}`, replays[name])));
      assert.deepEqual(answers.map((a) => a.status), names.map(() => 201));
      const twice = await Promise.all(boards.map((b) => upload(b, 'Both', replays['player-seed-3-4'])));
      assert.deepEqual(twice.map((a) => a.status).sort(), [201, 409], 'one replay, one run, whichever board takes it');
      const tables = await Promise.all(boards.map((b) => wholeTable(b)));
      assert.equal(tables[0].length, before + names.length + 1);
      assert.deepEqual(tables[0], tables[1]);
    } finally {
      for (const b of boards) await b.stop();
    }
  } finally {
    postgres.stop();
  }
});

test('a board whose PostgreSQL server takes its connection and never answers says so and ends, rather than wait on it', async () => {
  // A machine that answers TCP and nothing else, as a database server that hangs does.
  const held = [];
  const silent = createServer((socket) => held.push(socket));
  await new Promise((done) => silent.listen(0, '127.0.0.1', done));
  try {
    await assert.rejects(startBoard(['--db', `postgresql://postgres@127.0.0.1:${silent.address().port}/postgres`]),
                         /ended \(1\) before listening: zozeroz-board: cannot connect to the database: .*timeout expired/);
    assert.ok(held.length > 0, 'the board reached the server');
  } finally {
    held.forEach((socket) => socket.destroy());
    silent.close();
  }
});

test('a board started on a port another holds says so in one line, naming the port and how to move', async () => {
  const board = await startBoard(['--db', join(folder, 'first.sqlite')]);
  try {
    const { port } = new URL(board.url);
    const second = spawnSync(boardBinary, ['--listen', `127.0.0.1:${port}`, '--db', join(folder, 'second.sqlite')],
                             { encoding: 'utf8', timeout: 10000 });
    assert.notEqual(second.status, 0);
    assert.equal(second.stderr.trim().split('\n').length, 1, second.stderr);
    assert.match(second.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${port}: .*in use; stop what holds it, or give the board another with --listen ADDRESS:PORT`));
  } finally {
    await board.stop();
  }
});
