// Makes the browser build's site out of the linked page and the files beside
// it, as the build's last step: every file the page loads gets a name that
// carries a hash of its content (index.3f9a1c2e.wasm), so that a browser may
// keep it for good; the page, its service worker and its manifest keep their
// names and are asked for again on every visit. Beside each file that
// compresses go FILE.br and FILE.gz, for a server to send to a client that
// reads them. The files an earlier build wrote and this one does not are
// removed, by the record the build keeps of them; a file an earlier build
// wrote under the same hashed name is the same file, and is kept with its
// forms as it is.
//     node web/publish.mjs SITE RECORD INPUTS [NAME=FILE...]
// INPUTS lists the files, a NAME=FILE a line; a NAME=FILE after it takes
// the place of the file of that name.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

// The files that keep their names: the page a player opens, what the
// browser asks for under a fixed name, and the font's licence.
const fixed = ['LICENSE', 'manifest.webmanifest', 'sw.js', 'index.html'];

const [site, record, list, ...others] = process.argv.slice(2);
const inputs = list ? [...readFileSync(list, 'utf8').split('\n').filter(Boolean), ...others] : [];
if (!site || !record || !inputs.length || inputs.some((input) => !input.includes('='))) {
  console.error('usage: node web/publish.mjs SITE RECORD INPUTS [NAME=FILE...]');
  process.exit(2);
}
const sources = new Map(inputs.map((input) => {
  const equals = input.indexOf('=');
  return [input.slice(0, equals), readFileSync(input.slice(equals + 1))];
}));

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex');
// The published name of each file, and the bytes under each published name.
const names = new Map();
const files = new Map();
function publish(name, bytes) {
  const published = fixed.includes(name) ? name : name.replace(/(\.[^.]*)?$/, (ending) => `.${hashOf(bytes).slice(0, 8)}${ending}`);
  names.set(name, published);
  files.set(published, bytes);
}
const text = (name) => sources.get(name).toString('utf8');
function publishedName(name, where) {
  if (!names.has(name)) throw new Error(`${where} names ${name}, which the build does not make`);
  return names.get(name);
}
// An address of a file of the site, rather than of another site, a data:
// address or a place in the page.
const local = (address) => !/^([a-z][a-z0-9+.-]*:|\/|#)/i.test(address);

// First what names nothing, then the style (which may name a font or a
// picture), the manifest (its icons), the page (everything) and last the
// worker (the list of them all).
for (const [name, bytes] of sources)
  if (!name.endsWith('.css') && !fixed.includes(name)) publish(name, bytes);
for (const name of sources.keys())
  if (name.endsWith('.css'))
    publish(name, Buffer.from(text(name).replace(/url\((["']?)([^"')]+)\1\)/g, (all, quote, address) =>
      (local(address) ? `url(${quote}${publishedName(address, name)}${quote})` : all))));
if (sources.has('LICENSE')) publish('LICENSE', sources.get('LICENSE'));

const manifest = JSON.parse(text('manifest.webmanifest'));
for (const icon of manifest.icons) icon.src = publishedName(icon.src, 'manifest.webmanifest');
publish('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

// The page names its files in its markup; its script finds those it loads
// itself (the wasm, the data, the font) through the table in its head.
const table = JSON.stringify(Object.fromEntries([...names].filter(([name, published]) => name !== published)));
const page = text('index.html')
  .replace(/\b(src|href)="([^"]*)"/g, (all, attribute, address) =>
    local(address) ? `${attribute}="${publishedName(address, 'index.html')}"` : all)
  .replace('</head>', `<meta name="zozeroz-files" content="${table.replaceAll('"', '&quot;')}">\n</head>`);
publish('index.html', Buffer.from(page));

// The worker keeps what the page needs to open and play with no connection:
// the page itself (as ./), its manifest and every file under a hashed name
// but the manifest's smaller icons, which a browser fetches only to install
// the game (a third of a first visit's bytes, for a player who may never
// install it). The 192 and 512 are kept: the game installed with no
// connection shows them on its launcher and its splash screen.
// Its cache is named after all of them, so that a new build is a new worker.
const launcherSizes = ['192x192', '512x512'];
const icons = new Set(manifest.icons.filter((icon) => !launcherSizes.includes(icon.sizes)).map((icon) => icon.src));
const kept = ['./', 'manifest.webmanifest',
              ...[...files.keys()].filter((name) => !fixed.includes(name) && !icons.has(name))];
const whole = createHash('sha256');
for (const [name, bytes] of files) whole.update(name).update('\0').update(hashOf(bytes));
publish('sw.js', Buffer.from(
  `const build = '${whole.digest('hex').slice(0, 16)}';\n` +
  `const buildFiles = ${JSON.stringify(kept)};\n` + text('sw.js')));

// The smaller forms, where they are smaller: gzip at its best and brotli at
// its best, with a window as large as the file (up to brotli's 16 MiB).
function compressed(bytes) {
  const forms = [];
  const gzip = gzipSync(bytes, { level: 9 });
  if (gzip.length < bytes.length) forms.push(['.gz', gzip]);
  const window = Math.min(24, Math.max(16, Math.ceil(Math.log2(bytes.length + 1))));
  const brotli = brotliCompressSync(bytes, { params: {
    [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
    [constants.BROTLI_PARAM_LGWIN]: window,
    [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
  } });
  if (brotli.length < bytes.length) forms.push(['.br', brotli]);
  return forms;
}

// Written in the order a visitor meets them, the page last, and each file
// before its smaller forms: a visitor during the writing never gets a page
// that names a file not yet there, and a server never takes a form older
// than its file for the file's.
mkdirSync(site, { recursive: true });
const written = [];
const order = [...files.keys()].sort((a, b) => fixed.indexOf(a) - fixed.indexOf(b));
const there = (file) => { try { return statSync(file); } catch { return null; } };
for (const name of order) {
  const bytes = files.get(name);
  const file = join(site, name);
  const kept = !fixed.includes(name) && there(file)?.size === bytes.length && readFileSync(file).equals(bytes);
  if (!kept) writeFileSync(file, bytes);
  written.push(name);
  const forms = kept ? ['.gz', '.br'].filter((ending) => there(file + ending)?.mtimeMs >= there(file).mtimeMs)
                     : compressed(bytes).map(([ending, form]) => { writeFileSync(file + ending, form); return ending; });
  for (const ending of ['.gz', '.br'])
    if (forms.includes(ending)) written.push(name + ending);
    else rmSync(file + ending, { force: true });
}

// What an earlier build wrote that this one did not, and the files of a
// build from before the names were hashed.
const earlier = existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : [];
const unhashed = [...names].filter(([name, published]) => name !== published).map(([name]) => name);
for (const name of [...earlier, ...unhashed])
  if (!written.includes(name) && !name.includes('/')) rmSync(join(site, name), { force: true });
writeFileSync(record, written.join('\n') + '\n');

const size = (name) => files.get(name).length;
console.log(`published ${files.size} files (${written.length} with their smaller forms) in ${site}: ` +
            [...files.keys()].filter((name) => /^index\./.test(name)).map((name) => `${name} ${size(name)} bytes`).join(', '));
