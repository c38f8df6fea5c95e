// make bench-board: the board under load, on SQLite and on a throwaway
// PostgreSQL cluster, all on 127.0.0.1.
//   - the board's own verifier alone: its start, from its spawn to its ready
//     line, and the memory it holds, against a goal of 5 ms and 5 MB;
//   - a long run refused at its last check: the board's answer, against a
//     fresh zozeroz --verify of the same file;
//   - uploads verified a second with one verifier and with the board's
//     default, one for each processor it may run on (taskset sets them);
//   - a won mission's verification one upload at a time, and its parts: the
//     rules, a verifier's start, and the rest (the replay and the verdict
//     through the pipes), as the board's Server-Timing says them;
//   - upload latency (p50, p99) at 8 clients over 2,000 uploads;
//   - the ranked table's query over 1,000,000 stored runs;
//   - the share of an upload's time that is the database's write;
//   - reads under wrk at 8 connections, the ranked list of 50 runs and the
//     page at /, from the board and from a throwaway nginx serving the same
//     bytes from files, in the same run (the goal: the list at half nginx's
//     rate or better, / within 20% of it).
//     node board/bench.mjs [UPLOADS]
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { chmodSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { build, freePort, playerReplays, root, startBoard, tempFolder, throwawayPostgres, verifierBinary } from './tests/board.mjs';

const uploads = Number(process.argv[2] || 2000);
const sample = 60;
// Every upload of a database is a replay it has not seen: two throughput
// samples, the uploads one at a time, then the latency run.
const listed = 50;
const needed = 3 * sample + uploads + listed;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The peak of a process's resident memory so far, in MB.
const peakMegabytes = (pid) => Number(/^VmHWM:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;

// Spawns a program as the board spawns its verifier (no environment) and
// resolves, once it has said its first line, to that line, the time it took
// and a way to the lines after it.
async function spawnToFirstLine(program, args = []) {
  const began = performance.now();
  const child = spawn(program, args, { env: {}, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const first = (await lines.next()).value;
  return { child, lines, first, ms: performance.now() - began };
}

// The board's own verifier, spawned `count` times: from its spawn to its
// ready line, against /bin/echo saying the same line (the floor: what
// spawning anything costs this process), and its peak memory then and after
// a won mission; and the libraries it loads. Measured first, while this
// process is small: its fork costs more the more memory it holds.
async function verifierAlone(won, count = 30) {
  const starts = [], floor = [], atReady = [], afterWon = [];
  for (let i = 0; i < count; ++i) {
    const echo = await spawnToFirstLine('/bin/echo', ['{"ready":true}']);
    await once(echo.child, 'exit');
    floor.push(echo.ms);
    const { child, lines, first: ready, ms } = await spawnToFirstLine(verifierBinary);
    starts.push(ms);
    if (ready !== '{"ready":true}') throw new Error(`the verifier said ${ready}`);
    atReady.push(peakMegabytes(child.pid));
    child.stdin.write(`${won.length}\n`);
    child.stdin.write(won);
    const verdict = JSON.parse((await lines.next()).value);
    if (verdict.status !== 0) throw new Error(`the verifier refused a won mission: ${verdict.said}`);
    afterWon.push(peakMegabytes(child.pid));
    child.stdin.end();
    await once(child, 'exit');
  }
  const loaded = spawnSync('ldd', [verifierBinary], { encoding: 'utf8' }).stdout.trim().split('\n').length;
  return `start to ready median ${median(starts).toFixed(1)} ms (best ${Math.min(...starts).toFixed(1)}) over ${count}, ` +
         `/bin/echo ${median(floor).toFixed(1)} ms; ` +
         `peak memory ${median(atReady).toFixed(1)} MB at ready, ${median(afterWon).toFixed(1)} MB after a won mission; ` +
         `${loaded} libraries loaded (the goal: 5 ms and 5 MB)`;
}

console.log(`the verifier: ${await verifierAlone(readFileSync(join(root, 'tests/replays/won-seed-4.zzr')))}`);

const players = playerReplays(Math.ceil(needed / 4));
const replays = Object.values(players);
if (replays.length < needed) throw new Error(`makereplays made ${replays.length} replays, not ${needed}`);
const folder = tempFolder('bench-board');

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
const timing = (header, name) => Number(new RegExp(`${name};dur=([\\d.]+)`).exec(header || '')?.[1] || 0);

// Uploads each replay once, `clients` at a time; the latencies and the board's own timings.
async function uploadAll(board, bodies, clients) {
  const latencies = [], verify = [], store = [], rules = [], start = [];
  let next = 0, failed = 0;
  const began = performance.now();
  await Promise.all(Array.from({ length: clients }, async () => {
    while (next < bodies.length) {
      const body = bodies[next++];
      const sent = performance.now();
      const response = await fetch(`${board.url}api/runs?name=Bench`, { method: 'POST', body });
      await response.arrayBuffer();
      latencies.push(performance.now() - sent);
      if (response.status !== 201) { failed += 1; continue; }
      const timings = response.headers.get('server-timing');
      verify.push(timing(timings, 'verify'));
      store.push(timing(timings, 'store'));
      rules.push(timing(timings, 'rules'));
      start.push(timing(timings, 'start'));
    }
  }));
  const seconds = (performance.now() - began) / 1000;
  latencies.sort((a, b) => a - b);
  return { seconds, failed, latencies, verify, store, rules, start };
}

const sum = (values) => values.reduce((a, b) => a + b, 0);

// Uploads verified a second with so many verifiers, or with the board's default where none are given.
async function throughput(database, verifiers, first) {
  const count = verifiers ? ['--verifiers', String(verifiers)] : [];
  const board = await startBoard(['--db', database, ...count, '--uploads-per-minute', '1000000']);
  const result = await uploadAll(board, replays.slice(first, first + sample), 8);
  await board.stop();
  if (result.failed) throw new Error(`${result.failed} of ${sample} uploads were refused`);
  return sample / result.seconds;
}

// Fills the runs table with synthetic rows straight in the database, then asks the board for its first page.
async function rankedQuery(database, fill) {
  fill();
  const board = await startBoard(['--db', database]);
  // Each ask a query of its own, which the board has kept no answer to.
  let asked = 0;
  const ask = async (path) => {
    const response = await fetch(`${board.url}${path}&ask=${asked++}`);
    await response.json();
    return timing(response.headers.get('server-timing'), 'query');
  };
  // The first queries of a freshly started board meet cold caches (and, on
  // PostgreSQL, each worker's new connection); they are shown apart.
  const cold = [];
  for (let i = 0; i < 4; ++i) cold.push(await ask('api/runs?board=all&limit=20'));
  const first = [], deep = [];
  for (let i = 0; i < 50; ++i) {
    first.push(await ask('api/runs?board=all&limit=20'));
    deep.push(await ask('api/runs?board=all&limit=20&offset=1000'));
  }
  const daily = await ask('api/runs?board=daily&date=2026-06-15&limit=20');
  await board.stop();
  const spread = (times) => {
    times.sort((a, b) => a - b);
    return `median ${percentile(times, 0.5).toFixed(2)} ms, slowest ${times[times.length - 1].toFixed(2)} ms`;
  };
  return `first page ${spread(first)}; from rank 1,001 ${spread(deep)}; daily ${daily.toFixed(2)} ms; ` +
         `the first four after start ${cold.map((t) => t.toFixed(1)).join(', ')} ms`;
}

const syntheticRows = 1000000;
const syntheticSql = (dialect) => {
  const series = dialect === 'sqlite'
    ? `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${syntheticRows}) SELECT i FROM n`
    : `SELECT generate_series(1, ${syntheticRows}) AS i`;
  const blob = dialect === 'sqlite' ? "X'00'" : "'\\x00'::bytea";
  return `INSERT INTO runs (name, time_passes, mission_pass, seed, daily, game_version, format_version, deaths, uploaded_at, replay_hash, replay) ` +
         `SELECT 'synthetic ' || i, 30000 + (i % 20000) * 7919 % 20000, 40000, i, CASE WHEN i % 100 = 0 THEN '2026-06-15' ELSE '' END, '1.0.0', 2, 0, ` +
         `'2026-01-01T00:00:00.000Z', 'synthetic-' || i, ${blob} FROM (${series}) AS s`;
};

// A won mission's verification with nothing else going on: one verifier, one
// upload at a time, the first one starting the verifier. A board that says
// no more than the whole of each verification has its parts shown as unknown.
async function oneAtATime(database, first) {
  const board = await startBoard(['--db', database, '--verifiers', '1', '--uploads-per-minute', '1000000']);
  const result = await uploadAll(board, replays.slice(first, first + sample), 1);
  await board.stop();
  if (result.failed) throw new Error(`${result.failed} of ${sample} uploads were refused`);
  const started = result.start.filter((ms) => ms > 0);
  const spread = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return `best ${sorted[0].toFixed(1)} ms, median ${percentile(sorted, 0.5).toFixed(1)} ms`;
  };
  if (!result.rules.some((ms) => ms > 0)) return `verify ${spread(result.verify)} (its parts not reported)`;
  const rest = result.verify.map((ms, i) => ms - result.rules[i] - result.start[i]);
  return `verify ${spread(result.verify)}; of it the rules ${spread(result.rules)}, the pipes and the rest ${spread(rest)}, ` +
         `a verifier's start ${started.map((ms) => ms.toFixed(1)).join(', ') || 'none'} ms ` +
         `(${started.length} of ${result.verify.length} uploads)`;
}

// The replay with its last check altered: refused at that pass, once every pass before it is played.
function refusedAtItsLastCheck(replay) {
  const lines = replay.toString('latin1').split('\n');
  const last = lines.findLastIndex((line) => line.startsWith('c '));
  const words = lines[last].split(' ');
  words[words.length - 1] = words[words.length - 1].replace(/.$/, (digit) => (digit === '0' ? '1' : '0'));
  lines[last] = words.join(' ');
  return { bytes: Buffer.from(lines.join('\n'), 'latin1'), pass: Number(words[1]) };
}

// A long run refused at its last check: the board's answers, with its one
// verifier up (the first upload, which starts it, apart), against a fresh
// zozeroz --verify of the same file each time.
async function longRefusal(database, replay, times = 15) {
  const { bytes, pass } = refusedAtItsLastCheck(replay);
  const board = await startBoard(['--db', database, '--verifiers', '1', '--uploads-per-minute', '1000000']);
  // This client's first request costs it more than the board: it is not counted.
  await (await fetch(`${board.url}health`)).arrayBuffer();
  const answers = [];
  for (let i = 0; i <= times; ++i) {
    const sent = performance.now();
    const response = await fetch(`${board.url}api/runs?name=Bench`, { method: 'POST', body: bytes });
    await response.arrayBuffer();
    answers.push(performance.now() - sent);
    if (response.status !== 422) throw new Error(`the altered run was answered ${response.status}`);
  }
  await board.stop();
  const file = join(folder, 'refused.zzr');
  writeFileSync(file, bytes);
  const fresh = [];
  for (let i = 0; i < times; ++i) {
    const began = performance.now();
    const verified = spawnSync(join(build, 'zozeroz'), ['--verify', file], { encoding: 'utf8' });
    fresh.push(performance.now() - began);
    if (verified.status !== 1) throw new Error(`zozeroz --verify did not refuse the altered run: ${verified.stderr}`);
  }
  const [first, ...up] = answers;
  return `a run refused at pass ${pass.toLocaleString('en')}: the board answers in median ${median(up).toFixed(1)} ms ` +
         `(best ${Math.min(...up).toFixed(1)}; ${first.toFixed(1)} ms for the first, which starts its verifier), ` +
         `a fresh zozeroz --verify in median ${median(fresh).toFixed(1)} ms (best ${Math.min(...fresh).toFixed(1)})`;
}

// A wrk run of `seconds` at 8 connections: its requests a second and its p99 latency.
function wrk(url, seconds = 5) {
  const ran = spawnSync('wrk', ['-t2', '-c8', `-d${seconds}s`, '--latency', url], { encoding: 'utf8' });
  if (ran.status !== 0) throw new Error(`wrk failed: ${ran.stderr}`);
  const rate = Number(/Requests\/sec:\s+([\d.]+)/.exec(ran.stdout)[1]);
  const [, value, unit] = /99%\s+([\d.]+)(us|ms|s)/.exec(ran.stdout);
  const p99 = Number(value) * { us: 0.001, ms: 1, s: 1000 }[unit];
  return `${Math.round(rate).toLocaleString('en')} req/s, p99 ${p99.toFixed(2)} ms`;
}

// A throwaway nginx on 127.0.0.1 serving the files of `files` (a path for
// each request path) with the board's types; resolves to its address and stop().
async function throwawayNginx(files) {
  const place = tempFolder('nginx');
  chmodSync(place, 0o755);
  const port = await freePort();
  const locations = Object.entries(files).map(([path, { name, type, bytes }]) => {
    writeFileSync(join(place, name), bytes);
    return `location = ${path} { default_type "${type}"; try_files /${name} =404; }`;
  });
  writeFileSync(join(place, 'nginx.conf'), `daemon off; worker_processes auto; pid ${place}/nginx.pid;
error_log ${place}/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${place}/body; proxy_temp_path ${place}/proxy; fastcgi_temp_path ${place}/fastcgi;
  uwsgi_temp_path ${place}/uwsgi; scgi_temp_path ${place}/scgi;
  server { listen 127.0.0.1:${port}; root ${place}; ${locations.join(' ')} }
}
`);
  const nginx = spawn('nginx', ['-p', place, '-c', join(place, 'nginx.conf')], { stdio: ['ignore', 'inherit', 'inherit'] });
  const url = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    try {
      await (await fetch(`${url}/`)).arrayBuffer();
      break;
    } catch (error) {
      if (tries > 100 || nginx.exitCode !== null) throw new Error(`nginx did not start: ${error.message}`);
      await new Promise((wait) => setTimeout(wait, 50));
    }
  }
  return {
    url,
    stop: async () => {
      nginx.kill('SIGQUIT');
      await once(nginx, 'exit');
      rmSync(place, { recursive: true, force: true });
    },
  };
}

// The board's reads under wrk against nginx's of the same bytes: the ranked
// list of `listed` runs and the page, each by its path and the file nginx
// serves it from.
async function readsAgainstNginx(database, bodies) {
  const board = await startBoard(['--db', database, '--uploads-per-minute', '1000000']);
  const stored = await uploadAll(board, bodies, 8);
  if (stored.failed) throw new Error(`${stored.failed} of ${bodies.length} uploads were refused`);
  const reads = [['/api/runs', '?board=all&limit=50', 'list.json'], ['/', '', 'index.html']];
  const files = {};
  for (const [path, query, name] of reads) {
    const response = await fetch(`${board.url}${path.slice(1)}${query}`);
    files[path] = { name, type: response.headers.get('content-type'), bytes: Buffer.from(await response.arrayBuffer()) };
  }
  const nginx = await throwawayNginx(files);
  try {
    for (const [path, query] of reads) {
      const target = `${path}${query}`;
      console.log(`reads: GET ${target} (${(files[path].bytes.length / 1024).toFixed(1)} KB): ` +
                  `the board ${wrk(board.url + target.slice(1))}; nginx ${wrk(nginx.url + target)}`);
    }
  } finally {
    await nginx.stop();
    await board.stop();
  }
}

async function measure(name, database, fill) {
  const one = await throughput(database, 1, 0);
  const all = await throughput(database, null, sample);
  console.log(`${name}: ${one.toFixed(1)} uploads verified a second with one verifier, ${all.toFixed(1)} with ` +
              `${availableParallelism()} (the default: one for each processor the board may run on)`);
  console.log(`${name}: a won mission, one upload at a time: ${await oneAtATime(database, 2 * sample)}`);
  const board = await startBoard(['--db', database, '--uploads-per-minute', '1000000']);
  const result = await uploadAll(board, replays.slice(3 * sample, 3 * sample + uploads), 8);
  await board.stop();
  const l = result.latencies;
  console.log(`${name}: ${l.length} uploads at 8 clients in ${result.seconds.toFixed(1)} s, ${result.failed} refused; ` +
              `latency p50 ${percentile(l, 0.5).toFixed(0)} ms, p99 ${percentile(l, 0.99).toFixed(0)} ms`);
  console.log(`${name}: of the board's time an upload takes, verifying ${(sum(result.verify) / result.verify.length).toFixed(1)} ms, ` +
              `the database's write ${(sum(result.store) / result.store.length).toFixed(2)} ms ` +
              `(${(100 * sum(result.store) / (sum(result.store) + sum(result.verify))).toFixed(1)}%)`);
  console.log(`${name}: the ranked table with ${syntheticRows.toLocaleString('en')} runs stored: ${await rankedQuery(database, fill)}`);
}

try {
  await readsAgainstNginx(join(folder, 'reads.sqlite'), replays.slice(needed - listed));
  console.log(`SQLite: ${await longRefusal(join(folder, 'long.sqlite'), players['paused-seed-1'])}`);
  const sqliteFile = join(folder, 'bench.sqlite');
  await measure('SQLite', sqliteFile, () => {
    const filled = spawnSync('sqlite3', [sqliteFile, syntheticSql('sqlite')], { encoding: 'utf8' });
    if (filled.status !== 0) throw new Error(`sqlite3: ${filled.stderr}`);
  });
  const postgres = await throwawayPostgres();
  if (!postgres) {
    console.log('PostgreSQL: not installed here, not measured');
  } else {
    try {
      await measure('PostgreSQL', postgres.url, () => {
        const psql = join(process.env.ZOZEROZ_PSQL_BIN || '/usr/bin', 'psql');
        const filled = spawnSync(psql, [postgres.url, '-v', 'ON_ERROR_STOP=1', '-c', syntheticSql('postgresql'), '-c', 'ANALYZE runs'], { encoding: 'utf8' });
        if (filled.status !== 0) throw new Error(`psql: ${filled.stderr}`);
      });
    } finally {
      postgres.stop();
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
