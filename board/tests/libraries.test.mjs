// The board's verifier links only what verifying a replay needs: none of
// SDL's libraries (the rules draw nothing and play no sound), nothing of the
// board's server. Every library it loads is time at each verifier's start,
// memory it holds, and code a replay that took it over could turn to.
//     node --test board/tests/libraries.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { verifierBinary } from './board.mjs';

// The libraries a program names itself (readelf's NEEDED) and all it loads with them (ldd).
function librariesOf(program) {
  const dynamic = spawnSync('readelf', ['-d', program], { encoding: 'utf8' });
  assert.equal(dynamic.status, 0, dynamic.stderr);
  const needed = [...dynamic.stdout.matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map((found) => found[1]);
  const linked = spawnSync('ldd', [program], { encoding: 'utf8' });
  assert.equal(linked.status, 0, linked.stderr);
  const loaded = linked.stdout.split('\n').map((line) => line.trim().split(' ')[0].replace(/^.*\//, '')).filter(Boolean);
  return { needed, loaded };
}

test('the verifier loads none of SDL\'s libraries, nor the board\'s databases\' clients, nor its Unicode library', () => {
  const { needed, loaded } = librariesOf(verifierBinary);
  assert.ok(needed.some((name) => name.startsWith('libseccomp.')), `its filter's library among ${needed.join(', ')}`);
  const forbidden = [
    ['SDL', /^libSDL-/],
    ['SDL_image', /^libSDL_image-/],
    ['SDL_ttf', /^libSDL_ttf-/],
    ['SDL_mixer', /^libSDL_mixer-/],
    ['SQLite', /^libsqlite3\./],
    ['PostgreSQL\'s client', /^libpq\./],
    ['Boost', /^libboost_/],
    ['ICU', /^libicu/],
  ];
  const found = forbidden.filter(([, name]) => loaded.some((library) => name.test(library))).map(([what]) => what);
  assert.deepEqual(found, [], `it names ${needed.join(', ')} and loads ${loaded.length} libraries`);
});
