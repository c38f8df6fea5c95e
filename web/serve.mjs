// Serves the browser build, a static folder, on 127.0.0.1, as any static web
// server would: for a player to open, and for the browser tests.
//     node web/serve.mjs [FOLDER] [PORT]      (build-web and 8840 by default)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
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
};

// The file a request's path names under `root`, or null for a path that
// leaves it (by "..", or by a sibling folder whose name starts the same).
function fileUnder(root, path) {
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// Serves `folder` on `port` (0 for any free one), and other folders under
// the given prefixes (such as { '/ref/': 'docs' }); resolves to the server.
// A request it cannot read (a broken percent escape, say) gets a 400, and the
// server goes on serving.
export function serve(folder, port = 0, mounts = {}) {
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end('bad request');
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
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end('not found');
    }
  });
  // A client that sends what is not HTTP at all gets a 400 and is let go.
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build-web';
  const server = await serve(folder, Number(process.argv[3] || 8840));
  console.log(`ZOZEROZ 1 is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
}
