// Several boards on one PostgreSQL, proven across machines: a database host,
// two board hosts, a balancer host (Debian's nginx) and a client host, each
// a network namespace of its own on one bridge, as five machines on one
// network would be. While the client uploads players' won runs (each a run
// of its own) through the balancer and reads the table through it, one
// board is killed and started again, the other is cut off from the database
// by nftables, and the database is restarted. After each, every run
// answered 201 is on the table exactly once, the table is the same through
// either board, and reads went on being answered. Run as root where root
// can make network namespaces; skipped otherwise.
//     node --test board/tests/hosts.test.mjs
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { playerReplays, root, startBoard, tempFolder, throwawayPostgres } from './board.mjs';

const client = join(root, 'board/tests/hosts-client.mjs');
// Each run's namespaces carry its process id, so that runs side by side
// never meet, and those of a run that was killed are known as left over.
const tag = `zzh${process.pid}`;
const hosts = { database: '10.88.0.2', board1: '10.88.0.3', board2: '10.88.0.4', balancer: '10.88.0.5', client: '10.88.0.6' };
const namespace = (host) => `${tag}-${host}`;
const wire = namespace('wire');
const onHost = (host) => ['ip', 'netns', 'exec', namespace(host)];
const spawnOn = (host, words, options) => spawn('ip', ['netns', 'exec', namespace(host), ...words], options);
const boardUrl = (host) => `http://${hosts[host]}:8850/`;
const balancer = `http://${hosts.balancer}/`;

// Runs a command to its end; throws with what it said where it fails.
function run(command, input) {
  const done = spawnSync(command[0], command.slice(1), { encoding: 'utf8', input });
  if (done.status !== 0) throw new Error(`${command.join(' ')}: ${(done.stderr || done.stdout || done.error || '').toString().trim()}`);
  return done.stdout;
}

const installed = (program) => spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;

// Why this machine cannot run the test, or null: it tries what the test does
// (a namespace, a veth pair in it, an nftables table in it) rather than guess.
function cannotRun() {
  if (process.getuid() !== 0) return 'network namespaces need root';
  for (const [program, from] of [['ip', 'iproute2'], ['nft', 'nftables'], ['nginx', 'nginx']])
    if (!installed(program)) return `${program} is not installed (Debian's ${from})`;
  const probe = namespace('probe');
  try {
    run(['ip', 'netns', 'add', probe]);
    run(['ip', '-n', probe, 'link', 'add', 'one', 'type', 'veth', 'peer', 'name', 'two']);
    run(['ip', 'netns', 'exec', probe, 'nft', 'add', 'table', 'inet', 'probe']);
    return null;
  } catch (error) {
    return `root cannot make network namespaces here: ${error.message.split('\n')[0]}`;
  } finally {
    removeNamespace(probe);
  }
}

// A namespace and every process still in it.
function removeNamespace(name) {
  const pids = spawnSync('ip', ['netns', 'pids', name], { encoding: 'utf8' }).stdout || '';
  for (const pid of pids.split('\n').filter(Boolean)) {
    try { process.kill(Number(pid), 'SIGKILL'); } catch { /* it ended */ }
  }
  spawnSync('ip', ['netns', 'del', name]);
}

// Those of a run of this test that was killed before it could clean up, and its folders.
function removeLeftOvers() {
  for (const name of readdirSync(tmpdir())) {
    const owner = /^zozeroz-(zzh\d+)-/.exec(name);
    if (owner && !alive(owner[1])) rmSync(join(tmpdir(), name), { recursive: true, force: true });
  }
  const names = (spawnSync('ip', ['netns', 'list'], { encoding: 'utf8' }).stdout || '').split('\n').map((line) => line.split(' ')[0]);
  for (const name of names) {
    const owner = /^(zzh\d+)-/.exec(name);
    if (owner && !alive(owner[1])) removeNamespace(name);
  }
}

// Whether the run of this test that a tag names is still running.
function alive(owner) {
  try {
    process.kill(Number(owner.slice(3)), 0);
    return true;
  } catch {
    return false;
  }
}

// The bridge in a namespace of its own, and each host on it by a veth pair:
// nothing of it is on this machine's own network.
function buildNetwork() {
  run(['ip', 'netns', 'add', wire]);
  run(['ip', '-n', wire, 'link', 'add', 'bridge', 'type', 'bridge']);
  run(['ip', '-n', wire, 'link', 'set', 'bridge', 'up']);
  for (const [host, address] of Object.entries(hosts)) {
    const ns = namespace(host);
    run(['ip', 'netns', 'add', ns]);
    run(['ip', '-n', wire, 'link', 'add', host, 'type', 'veth', 'peer', 'name', 'eth0', 'netns', ns]);
    run(['ip', '-n', wire, 'link', 'set', host, 'master', 'bridge', 'up']);
    run(['ip', '-n', ns, 'addr', 'add', `${address}/24`, 'dev', 'eth0']);
    run(['ip', '-n', ns, 'link', 'set', 'eth0', 'up']);
    run(['ip', '-n', ns, 'link', 'set', 'lo', 'up']);
  }
}

// The host cut off from the database and joined to it again: what it sends
// there and what comes from there dropped, as a broken link drops it, with
// no refusal that would tell it at once.
const cutTable = 'zozeroz_cut';
function cutFromDatabase(host) {
  run([...onHost(host), 'nft', '-f', '-'], `table inet ${cutTable} {
    chain out { type filter hook output priority 0; ip daddr ${hosts.database} drop; }
    chain in { type filter hook input priority 0; ip saddr ${hosts.database} drop; }
  }\n`);
}
function joinToDatabase(host) {
  run([...onHost(host), 'nft', 'delete', 'table', 'inet', cutTable]);
}

// nginx balancing between the two boards, as an operator runs it: a read
// whose board fails or answers 5xx is passed to the other; an upload only
// where it never reached its board (nginx passes no POST on once sent).
function balancerConfig(folder) {
  return `worker_processes 2;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log warn;
events { worker_connections 512; }
http {
    access_log off;
    client_body_temp_path ${folder}/body;
    proxy_temp_path ${folder}/proxy;
    fastcgi_temp_path ${folder}/fastcgi;
    uwsgi_temp_path ${folder}/uwsgi;
    scgi_temp_path ${folder}/scgi;
    upstream boards {
        server ${hosts.board1}:8850 max_fails=0;
        server ${hosts.board2}:8850 max_fails=0;
        keepalive 16;
    }
    server {
        listen ${hosts.balancer}:80;
        client_max_body_size 12m;
        client_body_buffer_size 12m;
        location / {
            proxy_pass http://boards;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host $host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
            proxy_connect_timeout 2s;
            proxy_read_timeout 60s;
            proxy_next_upstream error timeout http_502 http_503 http_504;
            proxy_next_upstream_tries 2;
        }
    }
}
`;
}

// What the client host says of one request, or of the whole table, through
// the address given.
function fromClient(...args) {
  return new Promise((done, fail) => {
    const asking = spawnOn('client', [process.execPath, client, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '', complaint = '';
    asking.stdout.on('data', (chunk) => { said += chunk; });
    asking.stderr.on('data', (chunk) => { complaint += chunk; });
    asking.once('exit', (code) => (code === 0 ? done(JSON.parse(said)) : fail(new Error(`the client failed: ${complaint}`))));
  });
}

const started = [];
let postgres = null;
const folder = tempFolder(`${tag}-hosts`);
function cleanUp() {
  for (const child of started) {
    try { child.kill('SIGKILL'); } catch { /* it ended */ }
  }
  try { postgres?.stop(); } catch { /* its namespace is going with it */ }
  for (const host of [...Object.keys(hosts), 'wire']) removeNamespace(namespace(host));
  rmSync(folder, { recursive: true, force: true });
}
after(cleanUp);
for (const signal of ['SIGINT', 'SIGTERM'])
  process.once(signal, () => {
    cleanUp();
    process.exit(1);
  });

const startOn = async (host, databaseUrl) => {
  const board = await startBoard(['--db', databaseUrl, '--uploads-per-minute', '1000000', '--trust-proxy', hosts.balancer,
                                  '--verifiers', '2'], { wrapper: onHost(host), listen: `${hosts[host]}:8850` });
  started.push(board.child);
  return board;
};

test('two boards behind nginx on one PostgreSQL, each on a host of its own, keep every acknowledged run once through a board killed, a board cut off from the database and the database restarted', { timeout: 300000 }, async (t) => {
  const why = cannotRun();
  if (why) return t.skip(why);
  const began = performance.now();
  removeLeftOvers();
  const replays = join(folder, 'replays');
  mkdirSync(replays);
  const made = playerReplays(59);
  // One run kept back, for an upload sent to the board that is cut off.
  const [asideName, aside] = Object.entries(made).pop();
  delete made[asideName];
  for (const [name, bytes] of Object.entries(made)) writeFileSync(join(replays, `${name}.zzr`), bytes);
  writeFileSync(join(folder, 'aside.zzr'), aside);

  buildNetwork();
  postgres = await throwawayPostgres({ address: hosts.database, wrapper: onHost('database'), trusted: '10.88.0.0/24',
                                      name: `${tag}-postgres` });
  if (!postgres) return t.skip('PostgreSQL is not installed here (Debian\'s postgresql package)');
  const boards = { board1: await startOn('board1', postgres.url), board2: await startOn('board2', postgres.url) };

  const nginx = join(folder, 'nginx');
  mkdirSync(nginx);
  // Its workers run as nobody, and keep what they buffer here.
  chmodSync(nginx, 0o777);
  writeFileSync(join(nginx, 'nginx.conf'), balancerConfig(nginx));
  const proxy = spawnOn('balancer', ['nginx', '-p', nginx, '-e', join(nginx, 'error.log'), '-c', join(nginx, 'nginx.conf'),
                                     '-g', 'daemon off;'], { stdio: 'ignore' });
  started.push(proxy);
  for (let tries = 0; (await fromClient('ask', balancer, 'health')).status !== 200; ++tries) {
    assert.ok(tries < 100, 'the balancer answers for the boards');
    await new Promise((done) => setTimeout(done, 100));
  }

  // The client host, uploading as it is allowed and reading all along; each
  // line it says is kept with the moment of the test it came in.
  const loading = spawnOn('client', [process.execPath, client, 'load', balancer, replays], { stdio: ['pipe', 'pipe', 'inherit'] });
  started.push(loading);
  let moment = 'both boards up';
  const uploads = [], reads = [], waiting = new Set();
  let clientDone = false;
  createInterface({ input: loading.stdout }).on('line', (line) => {
    const said = JSON.parse(line);
    assert.ok(!said.out, 'runs enough for every upload asked');
    if ('upload' in said) uploads.push({ ...said, moment });
    if ('read' in said) reads.push({ ...said, moment });
    if (said.done) clientDone = true;
    for (const waiter of waiting) waiter();
  });
  const until = (what, holds, seconds = 90) => new Promise((done, fail) => {
    const timer = setTimeout(() => {
      waiting.delete(check);
      fail(new Error(`${what}, not within ${seconds} s, ${moment}: the last answers ${JSON.stringify(uploads.slice(-5))}, ` +
                     `the last reads ${JSON.stringify(reads.slice(-3))}`));
    }, seconds * 1000);
    const check = () => {
      if (!holds()) return;
      clearTimeout(timer);
      waiting.delete(check);
      done();
    };
    waiting.add(check);
    check();
  });
  // Lets the client upload `count` more runs; resolves once all are answered.
  const uploadMore = (count) => {
    const target = uploads.length + count;
    loading.stdin.write(`upload ${count}\n`);
    return until(`${count} uploads answered`, () => uploads.length >= target);
  };
  const answeredSoFar = (count) => until(`${count} uploads answered`, () => uploads.length >= count);

  const during = (what) => ({ uploads: uploads.filter((u) => u.moment === what), reads: reads.filter((r) => r.moment === what) });

  // Every upload answered as a board answers (201; 409 where a try before it
  // was stored; 503 where its board could not keep it), never left hanging;
  // every run answered 201 or 409 on the table once, under its id; the table
  // the same through either board and through the balancer.
  let table = [];
  const assertTablesAgree = async (after) => {
    for (const answer of uploads)
      assert.ok([201, 409, 503].includes(answer.status), `${after}: an upload answered as a board answers: ${JSON.stringify(answer)}`);
    const tables = await Promise.all([fromClient('table', boardUrl('board1')), fromClient('table', boardUrl('board2')),
                                      fromClient('table', balancer)]);
    for (const one of tables) assert.equal(one.status, 200, `${after}: the whole table read`);
    assert.deepEqual(tables[1].runs, tables[0].runs, `${after}: the table is the same through either board`);
    assert.deepEqual(tables[2].runs, tables[0].runs, `${after}: and through the balancer`);
    table = tables[0].runs;
    const byName = new Map();
    for (const run of table) {
      assert.ok(!byName.has(run.name), `${after}: run ${run.name} is on the table once`);
      byName.set(run.name, run.id);
    }
    for (const answer of uploads.filter((u) => u.status === 201 || u.status === 409))
      assert.equal(byName.get(answer.upload), answer.id, `${after}: run ${answer.upload}, answered ${answer.status}, is on the table as run ${answer.id}`);
  };

  // Each fault begins while the client uploads, holds for what `hold` does,
  // and is ended while the client goes on. Where one board keeps the
  // database (`oneServes`), uploads are acknowledged through it and every
  // read answered 200 all the while; where both lose it, reads are answered
  // 503 until it is back.
  const faults = [
    {
      name: 'a board killed', moment: 'board1 killed', oneServes: true,
      // What it held is answered 502 by nginx, and sent again.
      hold: async () => {
        await boards.board1.stop('SIGKILL');
        await answeredSoFar(uploads.length + 15);
      },
      end: async () => { boards.board1 = await startOn('board1', postgres.url); },
    },
    {
      name: 'a board cut off from the database', moment: 'board2 cut off', oneServes: true,
      // It answers 503 within its deadline, to an upload and to /health alike.
      hold: async () => {
        cutFromDatabase('board2');
        const answers = await Promise.all([fromClient('ask', boardUrl('board2'), `api/runs?name=${asideName}`, join(folder, 'aside.zzr')),
                                           fromClient('ask', boardUrl('board2'), 'health')]);
        assert.deepEqual(answers.map((answer) => answer.status), [503, 503],
                         `cut off from its database, a board answers 503 to an upload and to /health, never hangs: ${JSON.stringify(answers)}`);
      },
      end: async () => {
        joinToDatabase('board2');
        for (let tries = 0; (await fromClient('ask', boardUrl('board2'), 'health')).status !== 200; ++tries) {
          assert.ok(tries < 30, 'board2 is well again once joined');
          await new Promise((done) => setTimeout(done, 100));
        }
      },
    },
    { name: 'the database restarted', moment: 'database restarting', oneServes: false, hold: () => postgres.restart(), end: () => {} },
  ];
  await uploadMore(10);
  for (const fault of faults) {
    const going = uploadMore(40);
    await answeredSoFar(uploads.length + 5);
    moment = fault.moment;
    await fault.hold();
    await fault.end();
    moment = `after ${fault.name}`;
    await going;
    await uploadMore(20);
    await assertTablesAgree(`after ${fault.name}`);
    const held = during(fault.moment), later = during(moment);
    if (fault.oneServes) {
      assert.ok(held.uploads.some((u) => u.status === 201), `uploads acknowledged while ${fault.name}`);
      assert.ok(held.reads.length > 0 && held.reads.every((r) => r.read === 200),
                `every read answered 200 while ${fault.name}: ${JSON.stringify(held.reads.filter((r) => r.read !== 200))}`);
    } else {
      assert.ok(held.reads.every((r) => [200, 503].includes(r.read)), `reads answered while ${fault.name}: ${JSON.stringify(held.reads)}`);
    }
    assert.ok(later.uploads.some((u) => u.status === 201), `uploads acknowledged after ${fault.name}`);
    assert.equal(later.reads.at(-1)?.read, 200, `the table read after ${fault.name}`);
  }
  loading.stdin.end();
  await until('the client finished', () => clientDone);
  assert.ok(reads.every((r) => r.read !== 0), `no read left unanswered: ${JSON.stringify(reads.filter((r) => r.read === 0))}`);
  const acknowledged = uploads.filter((answer) => answer.status === 201);
  const found = uploads.filter((answer) => answer.status === 409);
  assert.ok(found.every((answer) => answer.tries > 1), 'a run answered 409 is one sent again after its connection failed');

  const acknowledgedWhile = (fault) => during(fault.moment).uploads.filter((u) => u.status === 201).length;
  console.log(`hosts: ${uploads.length} uploads: ${acknowledged.length} acknowledged (201), ${found.length} found again (409) ` +
              `after their connection failed, ${uploads.filter((u) => u.status === 503).length} refused (503); all ` +
              `${acknowledged.length + found.length} on the table once, of its ${table.length}. Faults survived, with the ` +
              `uploads acknowledged while each held: ${faults.map((f) => `${f.name} (${acknowledgedWhile(f)})`).join(', ')}. ` +
              `${reads.length} reads, the slowest ${Math.max(...reads.map((r) => r.ms))} ms. ${((performance.now() - began) / 1000).toFixed(1)} s`);
});
