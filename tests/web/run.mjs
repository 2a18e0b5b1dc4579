// The browser game's tests: the built page (scripts/web) in headless Chromium at a phone's viewport
// with touch and at a desktop's, through the page's probe (crumble_probe). Screenshots of what was
// checked go to <page dir>/../web-shots/.
//   node tests/web/run.mjs build/web        (scripts/web --test)
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {distinctColours, kDesktop, kPhone, openBrowser, openGame, probe, tap, touchDrag, waitForProbe} from './page.mjs';

const dir = resolve(process.argv[2] || 'build/web');
const shots = join(dir, '..', 'web-shots');
mkdirSync(shots, {recursive: true});

let web;
before(async () => {
  web = await openBrowser(dir);
});
after(async () => {
  await web.close();
});

async function playerAt(page) {
  const answer = await waitForProbe(page, 'player');
  const [x, z] = answer.slice(3).split(' ').map(Number);
  return {x, z};
}

// How far the player's character gets from `start` while steered, read every tenth of a second for
// up to three seconds (it may run off the floor and be gone before the end).
async function farthest(page, start) {
  let best = 0;
  for (let i = 0; i < 30 && best <= 1; ++i) {
    await page.waitForTimeout(100);
    const answer = await probe(page, 'player');
    if (!answer.startsWith('ok')) break;
    const [x, z] = answer.slice(3).split(' ').map(Number);
    best = Math.max(best, Math.hypot(x - start.x, z - start.z));
  }
  return best;
}

for (const [name, device] of [['phone', kPhone], ['desktop', kDesktop]]) {
  describe(`${name} (${device.viewport.width}x${device.viewport.height})`, () => {
    test('the page loads with no console error and the menu is drawn', async () => {
      const context = await web.browser.newContext(device);
      const {page, errors} = await openGame(context, web.url);
      await waitForProbe(page, 'expect-visible startButton');
      await page.waitForTimeout(500);
      const png = await page.screenshot({path: join(shots, `${name}-menu.png`)});
      assert.ok(distinctColours(png) > 20, 'the canvas shows a picture, not one colour');
      const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      assert.deepEqual(size, [device.viewport.width * device.deviceScaleFactor,
        device.viewport.height * device.deviceScaleFactor], 'the canvas fills the page at the pixel ratio');
      assert.deepEqual(errors, []);
      await context.close();
    });

    test('PLAY starts a round, the countdown shows, the stick steers, a hidden tab pauses', async () => {
      const context = await web.browser.newContext(device);
      const {page, errors} = await openGame(context, web.url, '?arg=--arena&arg=hex&arg=--seed&arg=3');
      await waitForProbe(page, 'expect-visible startButton');
      await tap(page, 'startButton', device.hasTouch);
      await waitForProbe(page, 'expect-visible countDawnPanel', 10000);
      await page.screenshot({path: join(shots, `${name}-countdown.png`)});
      await waitForProbe(page, 'expect-hidden countDawnPanel', 15000);
      const start = await playerAt(page);
      const {width, height} = device.viewport;
      let moved;
      if (device.hasTouch) {
        // A finger down low on the screen and dragged up: the floating stick pushes forward.
        const lift = await touchDrag(page, {x: width / 2, y: height * 0.75}, {x: 0, y: -80});
        moved = await farthest(page, start);
        await page.screenshot({path: join(shots, `${name}-steer.png`)});
        await lift();
      } else {
        await page.mouse.move(width / 2, height * 0.75);
        await page.keyboard.down('ArrowUp');
        moved = await farthest(page, start);
        await page.screenshot({path: join(shots, `${name}-steer.png`)});
        await page.keyboard.up('ArrowUp');
      }
      assert.ok(moved > 1, `the character moved ${moved} from (${start.x}, ${start.z})`);

      // The tab hidden pauses the game; shown again, it goes on.
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      assert.equal(await probe(page, 'paused'), 'ok paused');
      await setHidden(false);
      assert.equal(await probe(page, 'paused'), 'fail running');
      assert.deepEqual(errors, []);
      await context.close();
    });
  });
}

describe('saves in the browser storage', () => {
  test('the money of a finished round is kept across a reload', async () => {
    const context = await web.browser.newContext(kPhone);
    const {page, errors, log} = await openGame(context, web.url,
      '?arg=--arena&arg=path&arg=--seed&arg=1&arg=--autoplay');
    const deadline = Date.now() + 90000;
    let line;
    while (!(line = log.find((l) => l.startsWith('round 1:'))) && Date.now() < deadline) await page.waitForTimeout(250);
    assert.ok(line, 'a round was played');
    const money = Number(/money=(\d+)/.exec(line)[1]);
    assert.ok(money > 0, line);
    assert.equal(await probe(page, 'pref Money'), `ok pref Money=${money}`);
    // Written back within a frame of the change; give the storage a moment to finish.
    await page.waitForFunction(() => Module.savesWritten > 0);
    await page.waitForTimeout(500);
    await page.close();

    const again = await openGame(context, web.url);
    await waitForProbe(again.page, 'expect-visible startButton');
    assert.equal(await probe(again.page, 'pref Money'), `ok pref Money=${money}`);
    await again.page.screenshot({path: join(shots, 'phone-after-reload.png')});
    assert.deepEqual([...errors, ...again.errors], []);
    await context.close();
  });

  test('a damaged profile is set aside and the game starts with an empty one', async () => {
    const context = await web.browser.newContext(kDesktop);
    const first = await openGame(context, web.url);
    await waitForProbe(first.page, 'expect-visible startButton');
    await first.page.evaluate(() => new Promise((done) => {
      const fs = Module.FS;
      for (const name of fs.readdir('/save')) if (name.startsWith('prefs.sqlite3')) fs.unlink('/save/' + name);
      fs.writeFile('/save/prefs.sqlite3', 'this is not a preference store '.repeat(64));
      fs.syncfs(false, done);
    }));
    await first.page.close();

    const {page, errors, log} = await openGame(context, web.url);
    await waitForProbe(page, 'expect-visible startButton');
    assert.match(await probe(page, 'pref Money'), /^ok pref Money=0?$/, 'no money kept from the damaged file');
    const kept = await page.evaluate(() => Module.FS.readdir('/save'));
    assert.ok(kept.some((n) => /^prefs\.sqlite3\.corrupt-\d{8}T\d{6}Z/.test(n)), kept.join(' '));
    assert.ok(log.some((l) => l.includes('corrupt')), 'one line says the profile was set aside');
    assert.deepEqual(errors, []);
    await context.close();
  });
});
