// The browser game's figures, in one run on this machine:
//   web_first_frame_ms=  from navigation to the first menu frame, served from 127.0.0.1
//   web_transfer_kb=     the compressed bytes of everything the page loaded, in KiB
//   web_fps=             frames a second of an autoplayed round at 540x960 (--benchmark-frames), each shown
//   desktop_fps=         the desktop program's --benchmark-frames figure for the same round and size
//   web_renderer=        the software WebGL2 the page drew with (tests/web/page.mjs; CRUMBLE_WEB_GL picks it)
//   node tests/web/bench.mjs build/web build/default/crumble [FRAMES]    (scripts/web --bench)
import {execFileSync} from 'node:child_process';
import {resolve} from 'node:path';

import {openBrowser, openGame} from './page.mjs';

const dir = resolve(process.argv[2] || 'build/web');
const desktop = process.argv[3];
const frames = Number(process.argv[4] || 600);
const size = {viewport: {width: 540, height: 960}, deviceScaleFactor: 1};

// Each frame is drawn and shown by requestAnimationFrame, the browser's frame-rate limit lifted so the
// display's rate does not cap it (as the desktop's benchmark runs without vsync).
const web = await openBrowser(dir, {unlimited: true});
try {
  const context = await web.browser.newContext(size);
  const before = web.sent();
  const {page} = await openGame(context, web.url);
  await page.waitForTimeout(1000);
  const firstFrame = await page.evaluate(() => Module.firstFrameMs);
  const transfer = (web.sent() - before) / 1024;
  await context.close();
  console.log(`web_first_frame_ms=${Math.round(firstFrame)}`);
  console.log(`web_transfer_kb=${Math.round(transfer)}`);

  const bench = await web.browser.newContext(size);
  const run = await openGame(bench, web.url, `?arg=--seed&arg=1&arg=--benchmark-frames&arg=${frames}`);
  await run.page.waitForFunction(() => true);
  const deadline = Date.now() + 300000;
  let line;
  const renderer = await web.renderer(run.page);
  while (!(line = run.log.find((l) => l.startsWith('fps='))) && Date.now() < deadline) await run.page.waitForTimeout(250);
  // A frame rate from a page whose drawing was taken away part way is no figure.
  if (await run.page.evaluate(() => Module.webglLost)) line = undefined;
  console.log(`web_fps=${line ? line.slice(4) : 'none'}`);
  console.log(`web_renderer=${renderer}`);
  await bench.close();

  if (desktop) {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', desktop, '--seed', '1',
      '--benchmark-frames', String(frames), '--size', '540x960', '--save-dir', '/tmp/crumble-bench-' + process.pid],
    {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    const fps = /fps=([\d.]+)/.exec(out);
    console.log(`desktop_fps=${fps ? fps[1] : 'none'}`);
    if (fps && line) console.log(`web_to_desktop=${(Number(line.slice(4)) / Number(fps[1])).toFixed(2)}`);
  }
} finally {
  await web.close();
}
