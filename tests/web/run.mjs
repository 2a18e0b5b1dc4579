// The browser game's tests: the built page (scripts/web) in headless Chromium at a phone's viewport
// with touch and at a desktop's, through the page's probe (crumble_probe). Screenshots of what was
// checked go to <page dir>/../web-shots/.
//   node tests/web/run.mjs build/web        (scripts/web --test)
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {distinctColours, framesLater, kDesktop, kPhone, openBrowser, openGame, probe, restingPlace, screenEmulation, tap,
  touchDrag, touchScreen, waitForProbe} from './page.mjs';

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
      await web.renderer(page);  // the software WebGL2 asked for, not a fallback
      await page.waitForTimeout(500);
      const png = await page.screenshot({path: join(shots, `${name}-menu.png`)});
      assert.ok(distinctColours(png) > 20, 'the canvas shows a picture, not one colour');
      const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      assert.deepEqual(size, [device.viewport.width * device.deviceScaleFactor,
        device.viewport.height * device.deviceScaleFactor], 'the canvas fills the page at the pixel ratio');
      // The label font came baked with the page, not rasterised again in it.
      const fonts = await page.evaluate(() => [Module.FS.stat('/crumble/label-font.atlas').size,
        Module.FS.readFile('/save/crumble.log', {encoding: 'utf8'}).split('\n').filter((l) => l.includes('font'))]);
      assert.ok(fonts[0] > 0, 'the page carries the baked font atlas');
      assert.deepEqual(fonts[1], [], 'the baked atlas was taken as it is');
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

describe('two fingers on a phone', () => {
  test('one steers while the other taps, and lifting either keeps the other', async () => {
    const context = await web.browser.newContext(kPhone);
    const {page, errors} = await openGame(context, web.url,
      '?arg=--arena&arg=hex&arg=--seed&arg=3&arg=--ad-fill&arg=0');
    await waitForProbe(page, 'expect-visible startButton');
    await tap(page, 'startButton', true);
    await waitForProbe(page, 'expect-hidden countDawnPanel', 20000);
    const {width, height} = kPhone.viewport;
    const fingers = await touchScreen(page);
    // The thumb pushes the stick forward and stays.
    const thumb = {x: width / 2, y: height * 0.75};
    await fingers.down(1, thumb.x, thumb.y);
    for (let i = 1; i <= 8; ++i) await fingers.move(1, thumb.x, thumb.y - 10 * i);
    const held = await waitForProbe(page, 'stick');
    assert.ok(Number(held.split(' ')[2]) > 0.5, `the stick pushes forward: ${held}`);

    // A second finger taps elsewhere on the stick's half of the screen: the stick stays as it was.
    await fingers.down(2, width * 0.85, height * 0.55);
    await fingers.move(2, width * 0.8, height * 0.6);
    await fingers.up(2);
    await framesLater(page);
    assert.equal(await probe(page, 'stick'), held, 'the other finger neither moved nor let go of the stick');

    // The character runs off the floor and the round ends with the thumb still down; the other
    // finger presses CONTINUE, the thumb lifts meanwhile, and the release on the button still counts.
    await waitForProbe(page, 'expect-drawn continueBtn', 60000);
    await page.screenshot({path: join(shots, 'phone-two-fingers.png')});
    const button = await restingPlace(page, 'continueBtn');
    await fingers.down(2, button.x, button.y);
    await fingers.up(1);
    await fingers.up(2);
    await waitForProbe(page, 'expect-visible startButton', 20000);
    await fingers.close();
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// The game's notifications are kept and listed whatever the player chose; the browser shows them
// only where the player allowed it. The page's clock is moved on to bring the first one due, and the
// browser's Notification is watched (its permission is the context's).
describe('notifications', () => {
  for (const [name, permissions, shownByBrowser] of [['allowed', ['notifications'], 1], ['not allowed', [], 0]]) {
    test(`${name}: recorded and listed, shown by the browser ${shownByBrowser ? 'too' : 'never'}`, async () => {
      const context = await web.browser.newContext({...kDesktop, permissions});
      await context.addInitScript(() => {
        const realNow = Date.now;
        let ahead = 0;
        Date.now = () => realNow() + ahead;
        window.crumbleClockAhead = (ms) => { ahead += ms; };
        const Real = window.Notification;
        window.notificationsMade = [];
        window.Notification = class {
          constructor(title, options) { window.notificationsMade.push({title, body: options && options.body}); }
          static get permission() { return Real.permission; }
          static requestPermission() { return Real.requestPermission(); }
        };
      });
      const {page, errors} = await openGame(context, web.url);
      const permission = await page.evaluate(() => Notification.permission);
      assert.equal(permission === 'granted', permissions.length > 0, permission);
      await waitForProbe(page, 'expect-visible startButton');
      // The previous run's series is withdrawn a second of game time after the menu comes up; leaving
      // after that schedules the new one.
      await framesLater(page, 1.5);
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await setHidden(false);
      const listed = (await waitForProbe(page, 'notifications')).split('\n').slice(1);
      assert.equal(listed.length, 8, listed.join('\n'));
      assert.match(listed[0], /^due=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ icon=skull title=\S.* body=\S/);
      assert.ok(listed.slice(1).every((l) => l.includes('icon=heart')), listed.join('\n'));
      const title = /title=(.*) body=/.exec(listed[0])[1];

      await page.evaluate(() => window.crumbleClockAhead(16 * 60 * 1000));
      await page.waitForFunction(() => Module.notificationsShown.length > 0);
      assert.deepEqual(await page.evaluate(() => Module.notificationsShown.map((n) => n.title)), [title]);
      const gameLog = await page.evaluate(() => Module.FS.readFile('/save/crumble.log', {encoding: 'utf8'}));
      assert.ok(gameLog.includes(`notification: ${title}: `), "the game's log says what came due");
      assert.equal((await probe(page, 'notifications')).split('\n').length - 1, 7, 'the shown one is no longer pending');
      const made = await page.evaluate(() => window.notificationsMade);
      assert.equal(made.length, shownByBrowser, JSON.stringify(made));
      if (shownByBrowser) assert.equal(made[0].title, title);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// The canvas follows the page through turns and pixel-ratio changes: its drawing buffer is its CSS
// size times the ratio, and the menu, laid out again, takes taps where it is now drawn.
describe('resizing the page', () => {
  test('portrait, landscape and a new pixel ratio: the canvas follows and the menu still takes taps', async () => {
    const context = await web.browser.newContext(kPhone);
    const {page, errors} = await openGame(context, web.url, '?arg=--ad-fill&arg=0');
    await waitForProbe(page, 'expect-visible startButton');
    const screens = [
      {name: 'landscape', width: 844, height: 390, deviceScaleFactor: 3, mobile: true},
      {name: 'portrait', width: 390, height: 844, deviceScaleFactor: 3, mobile: true},
      {name: 'ratio-2', width: 390, height: 844, deviceScaleFactor: 2, mobile: true},
      {name: 'desktop-1920', width: 1920, height: 1080, deviceScaleFactor: 1, mobile: false},
    ];
    const emulation = await screenEmulation(page);
    let names = (await probe(page, 'pref NamesOn')).slice(3);
    for (const screen of screens) {
      await emulation.set(screen);
      const want = [Math.floor(screen.width * screen.deviceScaleFactor), Math.floor(screen.height * screen.deviceScaleFactor)];
      await page.waitForFunction((w) => Module.canvas.width === w[0] && Module.canvas.height === w[1], want,
        {timeout: 10000}).catch(() => {});
      const seen = await page.evaluate(() => {
        const c = Module.canvas, gl = c.getContext('webgl2');
        return {canvas: [c.width, c.height], css: [c.clientWidth, c.clientHeight],
          buffer: [gl.drawingBufferWidth, gl.drawingBufferHeight], ratio: devicePixelRatio};
      });
      assert.deepEqual(seen, {canvas: want, css: [screen.width, screen.height], buffer: want,
        ratio: screen.deviceScaleFactor}, screen.name);
      // A tap on the names switch flips it: the switch is where the new layout put it.
      await tap(page, 'namesButton', true);
      const end = Date.now() + 10000;
      let now = names;
      while ((now = (await probe(page, 'pref NamesOn')).slice(3)) === names && Date.now() < end) await page.waitForTimeout(100);
      assert.notEqual(now, names, `the names switch took the tap (${screen.name})`);
      names = now;
      await emulation.screenshot(join(shots, `resize-${screen.name}.png`));
    }
    await tap(page, 'startButton', true);
    await waitForProbe(page, 'expect-visible countDawnPanel', 10000);
    await emulation.close();
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// Browsers let a page's sound start only after the player's first touch, click or key: the game's
// audio waits for it and starts then, on a phone's tap as on a desktop's click. The page is watched
// through its console alone until the gesture, since a test's own calls into the page would count
// as the player's.
describe('sound', () => {
  for (const [name, device] of [['a tap on a phone', kPhone], ['a click on a desktop', kDesktop]]) {
    test(`nothing plays before the first gesture; ${name} starts it`, async () => {
      const context = await web.browser.newContext(device);
      await context.addInitScript(() => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(...args) {
            super(...args);
            console.log(`audio context: ${this.state}`);
            this.addEventListener('statechange', () => console.log(`audio context: ${this.state}`));
          }
        };
        window.webkitAudioContext = window.AudioContext;
        const drawn = setInterval(() => {
          if (!window.Module || !Module.firstFrameMs) return;
          clearInterval(drawn);
          console.log('first frame drawn');
        }, 50);
      });
      const page = await context.newPage();
      const log = [];
      const errors = [];
      page.on('console', (m) => {
        log.push(m.text());
        if (m.type() === 'error') errors.push(m.text());
      });
      page.on('pageerror', (e) => errors.push(String(e)));
      const seen = async (line, timeoutMs) => {
        const end = Date.now() + timeoutMs;
        while (!log.includes(line) && Date.now() < end) await page.waitForTimeout(100);
        return log.includes(line);
      };
      await page.goto(web.url);
      assert.ok(await seen('first frame drawn', 60000), 'the menu was drawn');
      await page.waitForTimeout(500);  // frames go on: nothing may start the sound by itself
      const states = log.filter((l) => l.startsWith('audio context: '));
      assert.ok(states.length > 0, 'the game made its audio context');
      assert.ok(!states.includes('audio context: running'), states.join(', '));
      // A tap where the menu has nothing to press.
      const {width, height} = device.viewport;
      if (device.hasTouch) await page.touchscreen.tap(width / 2, height * 0.45);
      else await page.mouse.click(width / 2, height * 0.45);
      assert.ok(await seen('audio context: running', 10000), log.filter((l) => l.startsWith('audio')).join(', '));
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the page\'s WebGL taken away', () => {
  test('the page says so as an error, not with a frozen picture alone', async () => {
    const context = await web.browser.newContext(kDesktop);
    const {page, errors} = await openGame(context, web.url);
    await waitForProbe(page, 'expect-visible startButton');
    assert.deepEqual(errors, []);
    // What a GPU process that stops does to the page, through WebGL's own test extension.
    await page.evaluate(() => Module.ctx.getExtension('WEBGL_lose_context').loseContext());
    await page.waitForFunction(() => Module.webglLost, null, {timeout: 10000});
    assert.equal(errors.length, 1, errors.join(' | '));
    assert.match(errors[0], /WebGL drawing/);
    await context.close();
  });
});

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
