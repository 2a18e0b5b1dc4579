// The browser game's figures, in one run on this machine:
//   web_first_frame_ms=  from navigation to the first menu frame, served from 127.0.0.1, in a browser
//                        that is already running, as a player's is
//   web_first_frame_stages=  when each stage of that start ended, in ms from navigation: page (the
//                        page's own script runs), script (the game's has come), saves (read back from
//                        the browser's storage), compiled (the wasm), main, setup (the game), window
//                        (the WebGL context), renderers, first-frame
//   web_first_frame_cold_ms=  the same in a browser launched just before: its GPU process is still
//                        starting, and the page's first WebGL context waits for it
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

// The page opened in a context of its own (nothing cached, nothing stored): when its first frame came,
// each stage's end, and the bytes it loaded.
async function firstVisit() {
  const context = await web.browser.newContext(size);
  const before = web.sent();
  const {page} = await openGame(context, web.url);
  await page.waitForTimeout(1000);
  const ms = await page.evaluate(() => Module.firstFrameMs);
  const stages = await page.evaluate(() => performance.getEntriesByType('mark')
    .filter((m) => m.name.startsWith('crumble:'))
    .sort((a, b) => a.startTime - b.startTime)
    .map((m) => `${m.name.slice(8)}:${Math.round(m.startTime)}`).join(' '));
  const kb = (web.sent() - before) / 1024;
  await context.close();
  return {ms, stages, kb};
}

try {
  const cold = await firstVisit();  // the browser's first page
  const visit = await firstVisit();
  console.log(`web_first_frame_ms=${Math.round(visit.ms)}`);
  console.log(`web_first_frame_stages=${visit.stages}`);
  console.log(`web_first_frame_cold_ms=${Math.round(cold.ms)}`);
  console.log(`web_transfer_kb=${Math.round(visit.kb)}`);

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
