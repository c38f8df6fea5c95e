// Serves the browser build, a static folder, on 127.0.0.1, as a good static
// web server would: for a player to open, and for the browser tests. A file
// goes out in the smallest form the client reads (FILE.br, FILE.gz, written
// beside it by the build, or the file itself); a file whose name carries its
// content's hash is kept by the browser for a year, anything else is asked
// for again each time and answered 304 while it has not changed.
// Given a board, it passes the page's /health and /api/ on to it, so that
// the page, which may reach its own origin alone, lists and plays the
// world's runs as on the board's own /play/.
//     node web/serve.mjs [FOLDER] [PORT] [--board URL]      (build-web and 8840 by default;
//     make web-serve PORT=N BOARD=URL)
import { createServer, request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { Transform, pipeline } from 'node:stream';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.css': 'text/css',
  '.ttf': 'font/ttf',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};

// The forms a file may be written in beside it, the best first.
const codings = [['br', '.br'], ['gzip', '.gz']];

// A name the build gave a file after its content (index.3f9a1c2e.wasm):
// whatever is under that name never changes.
const hashedName = /\.[0-9a-f]{8}\.[a-z0-9]+$/;

// The file a request's path names under `root`, or null for a path that
// leaves it (by "..", or by a sibling folder whose name starts the same).
function fileUnder(root, path) {
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// The codings of `codings` a client's Accept-Encoding takes: those it names,
// or covers with *, at a weight above zero. A weight that is not one (q=2,
// q=abc) counts as zero, and a coding named twice at its lowest weight:
// identity is always there to fall back on.
export function acceptedCodings(header) {
  const weights = new Map();
  for (const entry of String(header || '').slice(0, 4096).split(',')) {
    const [name, ...parameters] = entry.split(';').map((part) => part.trim().toLowerCase());
    if (!name) continue;
    let weight = 1;
    for (const parameter of parameters) {
      if (!parameter.startsWith('q=')) continue;
      weight = /^q=(0(\.\d{0,3})?|1(\.0{0,3})?)$/.test(parameter) ? Number(parameter.slice(2)) : 0;
    }
    const coding = name === 'x-gzip' ? 'gzip' : name;
    weights.set(coding, Math.min(weight, weights.get(coding) ?? 1));
  }
  return codings.map(([coding]) => coding)
    .filter((coding) => (weights.has(coding) ? weights.get(coding) : weights.get('*') ?? 0) > 0);
}

// Whether the client holds the file as it is: an If-None-Match naming its
// tag (or *), or else an If-Modified-Since no earlier than its last change.
function unchanged(headers, tag, modified) {
  const match = headers['if-none-match'];
  if (match !== undefined)
    return match.slice(0, 8192).split(',').some((given) => {
      const trimmed = given.trim();
      return trimmed === '*' || trimmed.replace(/^W\//, '') === tag;
    });
  const since = headers['if-modified-since'];
  if (since === undefined || since.length > 64) return false;
  const time = Date.parse(since);
  return Number.isFinite(time) && Math.floor(modified / 1000) * 1000 <= time;
}

// A regular file's stat, or null for anything else.
async function fileStat(file) {
  try {
    const info = await stat(file);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

async function answerFile(request, response, file) {
  const info = await fileStat(file);
  if (!info) {
    response.writeHead(404).end('not found');
    return;
  }
  // The smallest form the client reads, of those written no earlier than
  // the file: a file changed by hand after the build goes out as it is.
  let sent = file, size = info.size, coding = null;
  const accepted = acceptedCodings(request.headers['accept-encoding']);
  for (const [name, ending] of codings) {
    if (!accepted.includes(name)) continue;
    const other = await fileStat(file + ending);
    if (other && other.mtimeMs >= info.mtimeMs) {
      sent = file + ending;
      size = other.size;
      coding = name;
      break;
    }
  }
  const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}-${coding || 'identity'}"`;
  const headers = {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    'Vary': 'Accept-Encoding',
    'ETag': tag,
    'Last-Modified': new Date(info.mtimeMs).toUTCString(),
  };
  if (unchanged(request.headers, tag, info.mtimeMs)) {
    response.writeHead(304, headers).end();
    return;
  }
  if (coding) headers['Content-Encoding'] = coding;
  headers['Content-Length'] = size;
  response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : await readFile(sent));
}

// The board's address as --board names it: http:// or https://, a host and
// a port, and nothing after them but a slash, in 200 characters at most;
// its origin, or null.
export function boardOrigin(given) {
  let url;
  try {
    if (String(given).length > 200) return null;
    url = new URL(String(given));
  } catch {
    return null;
  }
  const bare = !url.username && !url.password && url.pathname === '/' && !url.search && !url.hash;
  return bare && ['http:', 'https:'].includes(url.protocol) ? url.origin : null;
}

// What a request to the board and its answer may take: a board's upload is
// at most 11 MiB, as is a replay it sends, and a verdict comes in seconds.
export const boardBounds = { seconds: 30, bytes: 12 << 20 };

// The headers that say what a request is and what its client reads; never
// its cookies, nor its Origin (the page's origin is this server's, which the
// board would not take for its own), nor its Host, which is the board's.
const passedHeaders = ['accept', 'accept-encoding', 'content-type', 'content-encoding', 'content-length',
                       'if-none-match', 'if-modified-since', 'user-agent'];
// The answer's headers that belong to its connection, not to the answer.
const connectionHeaders = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'proxy-connection',
                                   'trailer', 'te']);

// Passes what comes through on, and fails the stream once more than
// `bytes` have come.
function bounded(bytes) {
  let seen = 0;
  return new Transform({
    transform(chunk, coding, done) {
      seen += chunk.length;
      done(seen > bytes ? Object.assign(new Error(`more than ${bytes} bytes`), { tooLarge: true }) : null, chunk);
    },
  });
}

// Passes a request on to the board and its answer back, each bounded in
// size, the whole within its deadline. A board that cannot be reached, is
// too slow or answers too much gets a 502 or a 504 while nothing has been
// answered yet, and a cut answer after.
function passToBoard(request, response, origin, target, { seconds, bytes }) {
  const headers = { host: new URL(origin).host };
  for (const name of passedHeaders) if (request.headers[name] !== undefined) headers[name] = request.headers[name];
  // The first failure answers; an answer under way is cut.
  let failed = false;
  const fail = (status, text) => {
    if (failed) return;
    failed = true;
    if (!response.headersSent) response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(text + '\n');
    else response.destroy();
  };
  if (!['GET', 'HEAD', 'POST'].includes(request.method)) return fail(405, 'the board takes GET, HEAD and POST');
  if (Number(request.headers['content-length']) > bytes) return fail(413, `a request to the board is at most ${bytes} bytes`);
  const send = origin.startsWith('https:') ? httpsRequest : httpRequest;
  const outgoing = send(origin + target, { method: request.method, headers });
  const deadline = setTimeout(() => {
    fail(504, `the board at ${origin} did not answer within ${seconds} s`);
    outgoing.destroy();
  }, seconds * 1000);
  response.on('close', () => {
    clearTimeout(deadline);
    outgoing.destroy();
  });
  outgoing.on('error', (error) => fail(502, `the board at ${origin} does not answer (${error.code || error.message})`));
  outgoing.on('response', (answer) => {
    if (Number(answer.headers['content-length']) > bytes) {
      answer.destroy();
      return fail(502, `the board's answer is larger than ${bytes} bytes`);
    }
    const passed = {};
    for (const [name, value] of Object.entries(answer.headers)) if (!connectionHeaders.has(name)) passed[name] = value;
    response.writeHead(answer.statusCode, passed);
    pipeline(answer, bounded(bytes), response, (error) => { if (error) fail(502, 'the board\'s answer was cut'); });
  });
  pipeline(request, bounded(bytes), outgoing, (error) => {
    if (error?.tooLarge) fail(413, `a request to the board is at most ${bytes} bytes`);
  });
}

// Serves `folder` on `port` (0 for any free one), and other folders under
// the given prefixes (such as { '/ref/': 'docs' }); resolves to the server,
// or rejects with the error when the port cannot be had. Given a board's
// origin, /health and /api/ go to it, within `bounds`.
// A request it cannot read (a broken percent escape, say) gets a 400, and the
// server goes on serving.
export function serve(folder, port = 0, mounts = {}, { board = null, bounds = boardBounds } = {}) {
  const server = createServer(async (request, response) => {
    let path, url;
    try {
      url = new URL(request.url, 'http://localhost');
      path = decodeURIComponent(url.pathname);
    } catch {
      response.writeHead(400).end('bad request');
      return;
    }
    if (board && (url.pathname === '/health' || url.pathname.startsWith('/api/'))) {
      passToBoard(request, response, board, url.pathname + url.search, bounds);
      return;
    }
    let root = resolve(folder);
    for (const [prefix, other] of Object.entries(mounts)) {
      if (path.startsWith(prefix)) {
        root = resolve(other);
        path = '/' + path.slice(prefix.length);
      }
    }
    const file = fileUnder(root, path);
    if (!file || path.includes('\0')) {
      response.writeHead(403).end('forbidden');
      return;
    }
    // The compressed forms are only ever another form of their file, never
    // files of their own.
    if (codings.some(([, ending]) => file.endsWith(ending))) {
      response.writeHead(404).end('not found');
      return;
    }
    try {
      await answerFile(request, response, file);
    } catch {
      if (!response.headersSent) response.writeHead(404).end('not found');
      else response.destroy();
    }
  });
  // A client that sends what is not HTTP at all gets a 400 and is let go.
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', fail);
      done(server);
    });
  });
}

// Run as a program: a port it cannot have is one line saying so and what to
// do, never a stack trace.
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const words = process.argv.slice(2);
  const boardAt = words.indexOf('--board');
  const boardGiven = boardAt >= 0 ? words.splice(boardAt, 2)[1] ?? '' : null;
  const board = boardGiven === null ? null : boardOrigin(boardGiven);
  if (boardGiven !== null && !board) {
    console.error(`serve.mjs: --board wants a board's http:// or https:// address with no path, such as http://127.0.0.1:8850, not ${JSON.stringify(boardGiven.slice(0, 80))}`);
    process.exit(2);
  }
  const folder = words[0] || 'build-web';
  const given = words[1] ?? '8840';
  const port = /^\d{1,5}$/.test(given) ? Number(given) : NaN;
  if (!(port <= 65535)) {
    console.error(`serve.mjs: the port must be a number from 0 to 65535, not ${JSON.stringify(given.slice(0, 40))}`);
    process.exit(2);
  }
  try {
    const server = await serve(folder, port, {}, { board });
    console.log(`ZOZEROZ 1 is at http://127.0.0.1:${server.address().port}/` + (board ? `, with the board at ${board}` : '') +
                ' (Ctrl+C stops it)');
  } catch (error) {
    const reasons = { EADDRINUSE: 'is in use', EACCES: 'is not open to this user' };
    const why = reasons[error.code] || `cannot be listened on (${error.code || error.message})`;
    console.error(`serve.mjs: port ${port} on 127.0.0.1 ${why}; stop what holds it, or serve on another: make web-serve PORT=N`);
    process.exit(1);
  }
}
