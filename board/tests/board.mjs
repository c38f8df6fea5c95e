// The real board process and a throwaway PostgreSQL cluster, for the board's
// tests and its benchmark. Everything listens on 127.0.0.1 only.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connect, createServer } from 'node:net';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const build = process.env.ZOZEROZ_BUILD || join(root, 'build');
export const boardBinary = join(build, 'board/zozeroz-board');
// The board's own verifier, which the board starts from beside itself.
export const verifierBinary = join(build, 'board/zozeroz-board-verifier');
// The plain build, where the board under test is another (ThreadSanitizer's):
// the replay maker and the tests' verifier come from there.
export const plainBuild = process.env.ZOZEROZ_PLAIN_BUILD || build;
export const makereplays = join(plainBuild, 'tools/makereplays');
// The tests' verifier (board/tests/TestVerifier.cpp): the board's own, or one
// that misbehaves on asking.
export const testVerifier = join(plainBuild, 'board/zozeroz-test-verifier');
// Preloaded into the board's own verifier, it opens a file as the verifier
// starts and once it is confined (board/tests/OpenOnceReady.cpp).
export const openerLibrary = join(plainBuild, 'board/libzozeroz-test-opener.so');

export function tempFolder(name) {
  return mkdtempSync(join(tmpdir(), `zozeroz-${name}-`));
}

// Players' won missions, made by the replay maker: the four seeds' runs, and
// `copies` more of each told apart only by when they were played.
export function playerReplays(copies = 0) {
  return madeReplays('--players', copies);
}

// What the replay maker writes for `kind` (--players, --drummed) and its
// number, each replay's bytes by its file's name without .zzr.
function madeReplays(kind, count) {
  const folder = tempFolder('made');
  const made = spawnSync(makereplays, [kind, folder, String(count)], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`makereplays failed: ${made.stderr}`);
  const replays = {};
  for (const name of readdirSync(folder)) replays[name.replace(/\.zzr$/, '')] = readFileSync(join(folder, name));
  rmSync(folder, { recursive: true });
  return replays;
}

// Players' won missions with an event on every pass, `passes` passes long,
// one on each of two seeds (drummed-seed-1, drummed-seed-2).
export function drummedReplays(passes) {
  return madeReplays('--drummed', passes);
}

// The longest run the board verifies, in passes (boardPassLimit in
// board/RunCheck.h), and the largest upload it takes in bytes (uploadLimit).
export const boardPassLimit = 432000;
export const uploadLimit = 11 << 20;

// The run of a replay played again with its title held back `passes` passes
// longer, as the replay maker records it.
export function heldBack(replay, passes) {
  const folder = tempFolder('held-back');
  writeFileSync(join(folder, 'in.zzr'), replay);
  const made = spawnSync(makereplays, ['--held-back', String(passes), join(folder, 'in.zzr'), join(folder, 'out.zzr')],
                         { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`makereplays failed: ${made.stderr}`);
  const copy = readFileSync(join(folder, 'out.zzr'));
  rmSync(folder, { recursive: true });
  return copy;
}

// Starts a board and resolves once it listens: its address, its process,
// what it printed, and stop() (SIGTERM, then the exit status). A wrapper
// (such as prlimit and its options) runs the board where one is given, and
// `env` adds to the environment it inherits; another board program (an
// installed one, say) runs where one is named, and it listens where
// `listen` says (a host's own address in a network namespace, say).
export function startBoard(args, { wrapper = [], env = {}, program = boardBinary, listen = '127.0.0.1:0' } = {}) {
  return new Promise((done, fail) => {
    const [command, ...words] = [...wrapper, program, '--listen', listen, ...args];
    const child = spawn(command, words, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    let said = '', started = false;
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /listening on (http:\/\/[\d.]+:\d+\/)/.exec(said);
      if (found && !started) {
        started = true;
        done({
          url: found[1],
          child,
          said: () => said,
          stop: (signal = 'SIGTERM') => new Promise((ended) => {
            if (child.exitCode !== null || child.signalCode !== null) return ended(child.exitCode);
            child.once('exit', (code, how) => ended(code ?? how));
            child.kill(signal);
          }),
        });
      }
    });
    child.stderr.on('data', (chunk) => { said += chunk; });
    child.once('exit', (code) => fail(new Error(`the board ended (${code}) before listening: ${said}`)));
  });
}

// The board's verifier processes, by their pids: the processes whose parent
// is the board (running `program`, where one is given).
export function verifiersOf(board, program = null) {
  const found = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent !== board.child.pid) continue;
      if (program && readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] !== program) continue;
      found.push(Number(pid));
    } catch {
      // It ended while being read.
    }
  }
  return found;
}

// The CPU time a process has had, user and system, in clock ticks; null once it is gone.
export function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return null;
  }
}

export async function upload(board, name, body, headers = {}) {
  const response = await fetch(`${board.url}api/runs?name=${encodeURIComponent(name)}`, { method: 'POST', body, headers });
  return { status: response.status, headers: response.headers, body: await response.json() };
}

export async function getJson(board, path) {
  const response = await fetch(board.url + path);
  return { status: response.status, body: await response.json() };
}

// A free port on 127.0.0.1.
export function freePort() {
  return new Promise((done) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// The PostgreSQL of Debian's postgresql package, or null where it is not installed.
function postgresBin() {
  const base = '/usr/lib/postgresql';
  if (!existsSync(base)) return null;
  const versions = readdirSync(base).filter((v) => existsSync(join(base, v, 'bin/initdb'))).sort((a, b) => b - a);
  return versions.length ? join(base, versions[0], 'bin') : null;
}

// A throwaway cluster in a temporary folder, listening on 127.0.0.1 only, run
// as the postgres user where the tests run as root (PostgreSQL refuses root).
// Elsewhere where `address` says, run through `wrapper` (in a network
// namespace, say), taking clients from the network `trusted` names too; its
// folder named as `name` says. Resolves to { url, restart(), stop() }, or
// null where PostgreSQL is not installed.
export async function throwawayPostgres({ address = '127.0.0.1', wrapper = [], trusted = null, name = 'postgres' } = {}) {
  const bin = postgresBin();
  if (!bin) return null;
  const folder = tempFolder(name);
  const data = join(folder, 'data');
  chmodSync(folder, 0o777);
  const asUser = process.getuid() === 0 ? ['runuser', '-u', 'postgres', '--'] : [];
  const run = (program, args) => {
    const [command, ...rest] = [...wrapper, ...asUser, join(bin, program), ...args];
    const result = spawnSync(command, rest, { encoding: 'utf8', cwd: folder });
    if (result.status !== 0) throw new Error(`${program} failed: ${result.stdout}${result.stderr}`);
  };
  const port = address === '127.0.0.1' ? await freePort() : 5432;
  run('initdb', ['-D', data, '-A', 'trust', '-U', 'postgres', '--no-sync']);
  if (trusted) writeFileSync(join(data, 'pg_hba.conf'), `host all all ${trusted} trust\n`, { flag: 'a' });
  writeFileSync(join(folder, 'postgres.log'), '');
  chmodSync(join(folder, 'postgres.log'), 0o666);
  const control = (how, ...options) => run('pg_ctl', ['-D', data, '-l', join(folder, 'postgres.log'), '-w', ...options, how]);
  control('start', '-o', `-p ${port} -k ${folder} -c listen_addresses=${address} -c fsync=on -c max_connections=200`);
  return {
    url: `postgresql://postgres@${address}:${port}/postgres`,
    // Stops it as its administrator would, its clients' connections cut, and
    // starts it again; resolves once it takes connections again.
    restart: () => new Promise((done, fail) => {
      const [command, ...rest] = [...wrapper, ...asUser, join(bin, 'pg_ctl'), '-D', data, '-l', join(folder, 'postgres.log'),
                                  '-w', '-m', 'fast', 'restart'];
      const restarting = spawn(command, rest, { stdio: 'ignore', cwd: folder });
      restarting.once('exit', (code) => (code === 0 ? done() : fail(new Error(`pg_ctl restart failed (${code})`))));
    }),
    stop: () => {
      control('stop', '-m', 'immediate');
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A connection to the board from a local address of the loopback (127.0.0.2,
// say), once it is made.
export function connection(board, { from = '127.0.0.1', allowHalfOpen = false } = {}) {
  return new Promise((done, fail) => {
    const socket = connect({ port: Number(new URL(board.url).port), host: '127.0.0.1', localAddress: from, allowHalfOpen },
                           () => done(socket));
    socket.once('error', fail);
  });
}

// Sends a request exactly as written, from the given local address, and
// resolves to every byte the board answered until it closed the connection.
export async function exchange(board, text, options) {
  const socket = await connection(board, options);
  return new Promise((done, fail) => {
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => done(Buffer.concat(chunks)));
    socket.on('error', fail);
    socket.write(text);
  });
}

// The answers in the bytes of a connection, each read by its Content-Length
// (none where `head` says the answer is to a HEAD): status, headers by
// lower-case name, body as text and as bytes.
export function readAnswers(bytes, heads = []) {
  const answers = [];
  let at = 0;
  while (at < bytes.length) {
    const end = bytes.indexOf('\r\n\r\n', at);
    if (end < 0) throw new Error(`an answer cut short: ${bytes.subarray(at).toString('latin1')}`);
    const [statusLine, ...lines] = bytes.subarray(at, end).toString('latin1').split('\r\n');
    const headers = {};
    for (const line of lines) {
      const colon = line.indexOf(':');
      headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
    }
    const length = heads[answers.length] ? 0 : Number(headers['content-length'] || 0);
    const body = bytes.subarray(end + 4, end + 4 + length);
    answers.push({ status: Number(statusLine.split(' ')[1]), headers, body: body.toString('utf8'), bytes: body });
    at = end + 4 + length;
  }
  return answers;
}
