// Serves the built page (scripts/web --serve, and the browser tests) on 127.0.0.1, compressed with
// gzip as a real host would, so what the page loads is measured as it travels.
//   node serve.mjs DIR [PORT]     prints "serving http://127.0.0.1:<port>/" (port 0 or none: any free one)
// As a module: startServer(dir, port) resolves to {url, server, sent()} where sent() is the bytes sent.
// The files are read and compressed once, when it starts: a page built again needs a new server.
import {createServer} from 'node:http';
import {readdir, readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

export async function startServer(dir, port = 0) {
  const root = resolve(dir);
  const cache = new Map();  // path -> gzipped bytes (the page does not change while served)
  // Compressed before the first request, as a host keeps its files: the first page's load is not
  // slowed by the server's own work.
  for (const name of await readdir(root)) {
    const file = join(root, name);
    if ((await stat(file)).isFile()) cache.set(file, gzipSync(await readFile(file), {level: 9}));
  }
  let sent = 0;
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      let body = cache.get(file);
      if (!body) {
        body = gzipSync(await readFile(file), {level: 9});
        cache.set(file, body);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const out = gzip ? body : await readFile(file);
      res.writeHead(200, {
        'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ...(gzip ? {'Content-Encoding': 'gzip'} : {}),
        'Content-Length': out.length,
      });
      res.end(out);
      sent += out.length;
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  return new Promise((ok) => {
    server.listen(port, '127.0.0.1', () => {
      ok({url: `http://127.0.0.1:${server.address().port}/`, server, sent: () => sent});
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || 'build/web';
  const {url} = await startServer(dir, Number(process.argv[3] || 8080));
  console.log(`serving ${url} (Ctrl-C stops)`);
}
