// The Makefile as a developer uses it, on the real build tree: a build with
// nothing changed does nothing; make board-serve asks for what serving needs
// and nothing of the tests; make web-serve and make board-serve listen where
// PORT= says, and the static server says in one line that a port is taken.
//     ZOZEROZ_BUILD=$PWD/build node --test tests/make.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.env.ZOZEROZ_BUILD || join(root, 'build'));
// The browser build where make web puts it by default.
const web = join(root, 'build-web'), webTree = join(root, 'build-emscripten');
const webBuilt = existsSync(join(web, 'index.html')) && existsSync(join(webTree, 'CMakeCache.txt'));
// make run by hand, not by a make around it: no jobs or flags of that one.
const environment = { ...process.env, MAKEFLAGS: '', MFLAGS: '', MAKELEVEL: '' };
const trees = [`BUILD=${build}`, `WEB=${web}`, `WEB_TREE=${webTree}`, 'JOBS=4'];

function make(...words) {
  const run = spawnSync('make', ['-C', root, ...trees, ...words], { encoding: 'utf8', env: environment });
  assert.equal(run.status, 0, `make ${words.join(' ')}:\n${run.stdout}\n${run.stderr}`);
  return run.stdout + run.stderr;
}

// What a build step prints when it does work: CMake configuring, a compile,
// a link, a custom command.
const work = /^-- Configuring|^-- Generating|Building C|Linking C|^\[ *\d+%\] Generating|Publishing/m;

// The times of the files a needless configure or build would touch.
function times() {
  const files = ['CMakeCache.txt', 'zozeroz', 'board/zozeroz-board', 'board/generated/board/page/Page.h'];
  return Object.fromEntries(files.filter((file) => existsSync(join(build, file)))
    .map((file) => [file, statSync(join(build, file)).mtimeMs]));
}

describe('a build with nothing changed does nothing', () => {
  test('after a dev build, make play, make game and make install, each twice, and make dev-build again', async () => {
    make('dev-build');
    const before = times();
    // make play as far as the game's start: what make says before it, the game ended there.
    const player = mkdtempSync(join(tmpdir(), 'zozeroz-player-'));
    try {
      for (let round = 0; round < 2; ++round) {
        const game = { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', XDG_DATA_HOME: player, XDG_CONFIG_HOME: player };
        const playing = await startUntil('make', ['-C', root, ...trees, 'play'], `${build}/zozeroz\n`, game);
        await playing.end();
        assert.doesNotMatch(playing.said(), work, `make play did work:\n${playing.said()}`);
      }
    } finally {
      rmSync(player, { recursive: true, force: true });
    }
    const prefix = mkdtempSync(join(tmpdir(), 'zozeroz-prefix-'));
    try {
      for (const words of [['game'], ['game'], ['install', `PREFIX=${prefix}`], ['install', `PREFIX=${prefix}`],
                           ['dev-build']]) {
        const said = make(...words);
        assert.doesNotMatch(said, work, `make ${words.join(' ')} did work:\n${said}`);
      }
      const installed = make('install', `PREFIX=${prefix}`);
      assert.doesNotMatch(installed, /-- Installing: .*\/zozeroz$/m, 'the program installed again though up to date');
    } finally {
      rmSync(prefix, { recursive: true, force: true });
    }
    assert.deepEqual(times(), before);
  });

  test('configuring again with nothing changed, as a changed CMakeLists.txt would, rebuilds nothing', () => {
    const configured = spawnSync('cmake', [build], { encoding: 'utf8' });
    assert.equal(configured.status, 0, configured.stderr);
    const before = times();
    const built = spawnSync('cmake', ['--build', build, '-j', '4'], { encoding: 'utf8', env: environment });
    assert.equal(built.status, 0, built.stderr);
    assert.doesNotMatch(built.stdout.replace(/^-- .*\n/gm, ''), work, built.stdout);
    delete before['CMakeCache.txt'];
    const after = times();
    delete after['CMakeCache.txt'];
    assert.deepEqual(after, before);
  });

  test('the browser build, again', { skip: !webBuilt && 'the browser build is not there (make web)' }, () => {
    make('web-build');
    const said = make('web-build');
    assert.doesNotMatch(said, work, said);
  });
});

// When a tree is configured again: a table of what its cache holds and what
// is asked for. (echo stands in for cmake: what it prints shows it ran.)
test('configure-tree configures a tree only when its cache lacks a setting asked for', () => {
  const cache = ['CMAKE_BUILD_TYPE:STRING=RelWithDebInfo', 'ZOZEROZ_TESTS:BOOL=ON', 'CMAKE_CXX_COMPILER:STRING=/usr/bin/clang++',
                 'ZOZEROZ_WEB_DIR:PATH=/srv/build-web', 'ZOZEROZ_TESTS-ADVANCED:INTERNAL=1'].join('\n') + '\n';
  const cases = [
    ['no tree yet', null, ['-DCMAKE_BUILD_TYPE=RelWithDebInfo'], true],
    ['every setting as it is', cache, ['-DCMAKE_BUILD_TYPE=RelWithDebInfo', '-DZOZEROZ_TESTS=ON'], false],
    ['no settings at all', cache, [], false],
    ['a setting given with its type', cache, ['-DZOZEROZ_TESTS:BOOL=ON'], false],
    ['an option switched off', cache, ['-DZOZEROZ_TESTS=OFF'], true],
    ['an option the tree never had', cache, ['-DZOZEROZ_BOARD=ON'], true],
    ['a value that only starts the same', cache, ['-DCMAKE_BUILD_TYPE=Rel'], true],
    ['a compiler named without its folder, found there', cache, ['-DCMAKE_CXX_COMPILER=clang++'], false],
    ['another compiler', cache, ['-DCMAKE_CXX_COMPILER=g++'], true],
    ['a folder elsewhere', cache, ['-DZOZEROZ_WEB_DIR=/srv/other/build-web'], true],
  ];
  const top = mkdtempSync(join(tmpdir(), 'zozeroz-configure-'));
  try {
    cases.forEach(([name, held, settings, configures], i) => {
      const tree = join(top, String(i));
      mkdirSync(tree);
      if (held !== null) writeFileSync(join(tree, 'CMakeCache.txt'), held);
      const run = spawnSync(join(root, 'tools/configure-tree'), ['echo', 'ran', '-B', tree, ...settings], { encoding: 'utf8' });
      assert.equal(run.status, 0, `${name}: ${run.stderr}`);
      assert.equal(run.stdout !== '', configures, name);
    });
  } finally {
    rmSync(top, { recursive: true });
  }
});

// The packages a make target would install, from the lines make -n prints.
function packagesOf(target) {
  const run = spawnSync('make', ['-n', '-C', root, ...trees, target], { encoding: 'utf8', env: environment });
  assert.equal(run.status, 0, run.stderr);
  const packages = run.stdout.split('\n').filter((line) => /install-packages /.test(line))
    .flatMap((line) => line.replace(/.*install-packages /, '').trim().split(/\s+/));
  return { packages: new Set(packages), commands: run.stdout };
}

test('make board-serve installs what serving needs and builds the board and the browser build alone', () => {
  const { packages, commands } = packagesOf('board-serve');
  for (const needed of ['libboost-dev', 'libsqlite3-dev', 'libseccomp-dev', 'emscripten', 'nodejs'])
    assert.ok(packages.has(needed), `board-serve does not ask for ${needed}`);
  // Each of these serves only the tests, the benchmarks or the fuzzing.
  const testsOnly = [...packagesOf('dev-deps').packages].filter((name) => !packages.has(name));
  for (const heavy of ['postgresql', 'valgrind', 'clang', 'chromium', 'libgtest-dev', 'libbenchmark-dev', 'xvfb'])
    assert.ok(testsOnly.includes(heavy), `board-serve asks for ${heavy}`);
  assert.doesNotMatch(commands, /ZOZEROZ_(TESTS|TOOLS|BENCH)=ON/, 'board-serve configures the tests or tools');
  const builds = commands.split('\n').filter((line) => /cmake --build/.test(line));
  assert.ok(builds.length > 0, commands);
  for (const line of builds)
    assert.ok(line.includes('--target zozeroz-board') || line.includes(webTree), `a build of more: ${line}`);
});

// A port nobody listens on now.
function freePort() {
  return new Promise((done) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// Starts a command in a process group of its own; resolves once its output
// holds the text it is waited for, to what it said so far and end(), which
// ends the group.
function startUntil(command, words, awaited, env = {}) {
  const child = spawn(command, words, { detached: true, env: { ...environment, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`no ${awaited} in:\n${said}`)), 240000);
    const read = (chunk) => {
      said += chunk;
      if (said.includes(awaited)) {
        clearTimeout(timer);
        done({
          said: () => said,
          end: () => new Promise((ended) => { child.removeAllListeners('exit').on('exit', ended); process.kill(-child.pid, 'SIGTERM'); }),
        });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (status) => { clearTimeout(timer); fail(new Error(`${command} ended (${status}):\n${said}`)); });
  });
}

describe('PORT= says where make web-serve and make board-serve listen', { skip: !webBuilt && 'the browser build is not there (make web)' }, () => {
  test('make web-serve, and a second server on its port says so in one line', async () => {
    const port = await freePort();
    const serving = await startUntil('make', ['-C', root, ...trees, 'web-serve', `PORT=${port}`],
                                     `http://127.0.0.1:${port}/`);
    try {
      const page = await fetch(`http://127.0.0.1:${port}/`);
      assert.equal(page.status, 200);
      assert.match(await page.text(), /ZOZEROZ/);
      const second = spawnSync('node', [join(root, 'web/serve.mjs'), web, String(port)], { encoding: 'utf8' });
      assert.equal(second.status, 1);
      assert.equal(second.stdout, '');
      assert.equal(second.stderr,
        `serve.mjs: port ${port} on 127.0.0.1 is in use; stop what holds it, or serve on another: make web-serve PORT=N\n`);
    } finally {
      await serving.end();
    }
  });

  test('make board-serve', async () => {
    const port = await freePort();
    const database = join(build, 'board.sqlite');
    const kept = existsSync(database);
    const serving = await startUntil('make', ['-C', root, ...trees, 'board-serve', `PORT=${port}`],
                                     `listening on http://127.0.0.1:${port}/`);
    try {
      assert.equal((await fetch(`http://127.0.0.1:${port}/`)).status, 200);
      assert.equal((await fetch(`http://127.0.0.1:${port}/play/`)).status, 200);
    } finally {
      await serving.end();
      if (!kept) for (const file of ['', '-wal', '-shm']) rmSync(database + file, { force: true });
    }
  });
});
