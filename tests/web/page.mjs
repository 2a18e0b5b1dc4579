// What the browser tests and the benchmark share: Debian's Chromium driven by playwright-core, the
// page served compressed from 127.0.0.1, and small helpers that read the game through its probe.
import {writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {inflateSync} from 'node:zlib';

import {startServer} from './serve.mjs';

const {chromium} = createRequire(import.meta.url)('playwright-core');

export const kPhone = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, deviceScaleFactor: 3};
export const kDesktop = {viewport: {width: 1280, height: 720}, hasTouch: false, deviceScaleFactor: 1};

// The software GL that draws the page's WebGL2, a real one a player's browser takes too:
//   llvmpipe      ANGLE on Mesa's OpenGL ES (EGL), drawn by llvmpipe, the rasteriser the desktop
//                 build draws with on this machine: the benchmark's comparison is like for like
//   swiftshader   ANGLE on Chromium's own SwiftShader (Vulkan): needs no Mesa, but draws the same
//                 frames about three times slower
// CRUMBLE_WEB_GL=swiftshader picks the other one.
const kRenderers = {
  llvmpipe: {args: ['--use-angle=gl-egl'], name: /llvmpipe/},
  swiftshader: {args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'], name: /SwiftShader/},
};

// `unlimited`: frames as fast as they can be drawn and shown, not at the display's rate (benchmarks).
export async function openBrowser(dir, {renderer = process.env.CRUMBLE_WEB_GL || 'llvmpipe', unlimited = false} = {}) {
  const gl = kRenderers[renderer];
  if (!gl) throw new Error(`no renderer "${renderer}": ${Object.keys(kRenderers).join(', ')}`);
  const served = await startServer(dir);
  const browser = await chromium.launch({
    executablePath: process.env.CRUMBLE_CHROMIUM || '/usr/bin/chromium',
    // Sound under the browsers' own rule: it may start only once the player has touched, clicked or
    // typed on the page.
    args: [...gl.args, '--ignore-gpu-blocklist', '--autoplay-policy=document-user-activation-required',
      ...(unlimited ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [])],
  });
  return {
    url: served.url,
    sent: served.sent,
    browser,
    // The WebGL2 renderer `page` draws with, as the page reads it; throws if it is not the one asked for.
    async renderer(page) {
      const name = await page.evaluate(() => {
        const c = document.createElement('canvas').getContext('webgl2');
        const info = c && c.getExtension('WEBGL_debug_renderer_info');
        return c ? c.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : c.RENDERER) : 'no WebGL2';
      });
      if (!gl.name.test(name)) throw new Error(`the page draws with "${name}", not ${renderer}`);
      return name;
    },
    async close() {
      await browser.close();
      served.server.close();
    },
  };
}

// A page of the game in `context`, with its console errors and uncaught exceptions collected.
export async function openGame(context, url, query = '') {
  const page = await context.newPage();
  const errors = [];
  const log = [];
  page.on('console', (m) => {
    log.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url + query);
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, {timeout: 60000});
  return {page, errors, log};
}

// One probe line (see crumble_probe in src/app/main.cpp): "ok ..." or "fail ...".
export function probe(page, line) {
  return page.evaluate((l) => Module.ccall('crumble_probe', 'string', ['string'], [l]), line);
}

// Waits (in page time) until a probe line answers ok; throws with the last answer otherwise.
export async function waitForProbe(page, line, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let answer = '';
  while (Date.now() < end) {
    answer = await probe(page, line);
    if (answer.startsWith('ok')) return answer;
    await page.waitForTimeout(100);
  }
  throw new Error(`"${line}" never held: ${answer}`);
}

// Waits until the game has run some frames more (by its own game time), so input sent before has been
// taken in.
export async function framesLater(page, gameSeconds = 0.1) {
  const now = async () => Number((await probe(page, 'seconds')).slice(3));
  const until = (await now()) + gameSeconds;
  const end = Date.now() + 30000;
  while ((await now()) < until && Date.now() < end) await page.waitForTimeout(50);
}

// Where a UI object's centre is, in the page's CSS pixels.
export async function whereOnPage(page, path) {
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height,
    Module.canvas.clientWidth, Module.canvas.clientHeight]);
  const answer = await probe(page, `where ${path} ${size[0]} ${size[1]}`);
  if (!answer.startsWith('ok')) throw new Error(answer);
  const [x, y] = answer.slice(3).split(' ').map(Number);
  return {x: (x * size[2]) / size[0], y: (y * size[3]) / size[1]};
}

// Where a UI object's centre is once it has come to rest (panels slide and pop in): the same place
// twice a tenth of a second apart, or the last place seen after `timeoutMs`.
export async function restingPlace(page, path, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let at = await whereOnPage(page, path);
  while (Date.now() < end) {
    await page.waitForTimeout(100);
    const now = await whereOnPage(page, path);
    if (Math.abs(now.x - at.x) < 0.5 && Math.abs(now.y - at.y) < 0.5) return now;
    at = now;
  }
  return at;
}

// A tap where a UI object is at rest: a touch on touch screens, else a mouse click.
export async function tap(page, path, touch) {
  const at = await restingPlace(page, path);
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}

// A finger put down at `from` and dragged by `by` (CSS pixels), held there; returns a function that
// lifts it.
export async function touchDrag(page, from, by, steps = 8) {
  const fingers = await touchScreen(page);
  await fingers.down(1, from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await fingers.move(1, from.x + (by.x * i) / steps, from.y + (by.y * i) / steps);
    await page.waitForTimeout(16);
  }
  return () => fingers.close();
}

// Fingers on a phone's screen, each put down, moved and lifted on its own (Chromium's touch events
// through the DevTools protocol: a start or a move lists every finger down; an end lists the finger
// that lifts, as Chromium reads it).
//   const fingers = await touchScreen(page); await fingers.down(1, x, y); await fingers.move(1, x, y);
//   await fingers.up(1); await fingers.close();
export async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  const down = new Map();  // id -> {x, y}
  const point = (id) => ({...down.get(id), id, radiusX: 4, radiusY: 4, force: 1});
  const send = (type, ids) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: ids.map(point)});
  return {
    async down(id, x, y) {
      down.set(id, {x, y});
      await send('touchStart', [...down.keys()]);
    },
    async move(id, x, y) {
      down.set(id, {x, y});
      await send('touchMove', [...down.keys()]);
    },
    async up(id) {
      await send('touchEnd', [id]);
      down.delete(id);
    },
    async close() {
      for (const id of [...down.keys()]) await this.up(id);
      await cdp.detach();
    },
  };
}

// Chromium's own emulation of the page's screen, changed while the page runs (a phone turned, a
// window moved to another screen): resolves to a function that sets the CSS size, device pixel ratio
// and whether it is a phone; screenshot(path) takes the page as it is then. The emulation lasts while
// its session does: close() ends it.
export async function screenEmulation(page) {
  const cdp = await page.context().newCDPSession(page);
  const set = ({width, height, deviceScaleFactor, mobile}) =>
    cdp.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor, mobile});
  // Playwright's own screenshot would put its viewport back first: this one takes the screen as it is.
  const screenshot = async (path) => {
    const {data} = await cdp.send('Page.captureScreenshot', {format: 'png'});
    writeFileSync(path, Buffer.from(data, 'base64'));
  };
  return {set, screenshot, close: () => cdp.detach()};
}

// The distinct colours of a PNG (8-bit RGB or RGBA, not interlaced, as Chromium writes them),
// counted up to `limit`: a blank canvas has one.
export function distinctColours(png, limit = 64) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString('ascii', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs are read');
      channels = {2: 3, 6: 4}[data[9]];
      if (!channels) throw new Error(`PNG colour type ${data[9]} is not read`);
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  let previous = Buffer.alloc(stride);
  const seen = new Set();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width && seen.size < limit; x += 7)
      seen.add(line.readUIntBE(x * channels, 3));
    previous = line;
  }
  return seen.size;
}
