// The page's side of the game (joined to crumble.js at link time, so it sees the module's file system).
//
// Saves: /save is the browser's persistent storage (IndexedDB through IDBFS). It is read before the
// game starts, and written back after every frame in which a file under /save changed, so a tab closed
// at any moment keeps what the game had committed; hiding or leaving the page writes it back too.
// The game's arguments come from the page's address: every `arg=` parameter in order, after
// --data-dir /crumble/data --save-dir /save.
// The performance marks "crumble:script" (this script runs) and "crumble:saves" (the saves are read
// back) time the start with the page's own and the game's (tests/web/bench.mjs prints them).
// Hooks for the page and its tests: Module.onFirstFrame (the first frame is drawn),
// Module.savesWritten (how many write-backs finished), Module.flushSaves() (write back now).
performance.mark('crumble:script');
var crumblePage = (function () {
  var saveDir = '/save';
  var stamps = '';
  var writing = false, again = false;

  function filesStamp() {
    var parts = [];
    try {
      FS.readdir(saveDir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var st = FS.stat(saveDir + '/' + name);
        parts.push(name + ':' + st.mtime.getTime() + ':' + st.size);
      });
    } catch (e) {
      return stamps;
    }
    return parts.join('|');
  }

  function writeBack() {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) console.warn('crumble: saving to the browser storage failed: ' + err);
      else Module['savesWritten'] = (Module['savesWritten'] || 0) + 1;
      if (again) {
        again = false;
        writeBack();
      }
    });
  }

  function flushIfChanged() {
    var now = filesStamp();
    if (now === stamps) return;
    stamps = now;
    writeBack();
  }

  return {filesStamp: filesStamp, writeBack: writeBack, flushIfChanged: flushIfChanged,
          setStamp: function () { stamps = filesStamp(); }};
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('crumble-saves');
  FS.syncfs(true, function (err) {
    performance.mark('crumble:saves');
    if (err) console.warn('crumble: the browser storage could not be read: ' + err);
    crumblePage.setStamp();
    removeRunDependency('crumble-saves');
  });
});
// The runtime runs its preRun steps (the data package unpacked into the file system, the saves read
// back) only once the wasm is compiled; they need the file system alone, so they run as soon as the
// script has run instead, while the wasm still compiles. main waits for them as before.
Module['preInit'] = function () {
  var early = Module['preRun'];
  Module['preRun'] = [];
  early.forEach(function (step) {
    step();
  });
};
// The canvas's pixels follow the device pixel ratio (zoom, a window moved to another screen): SDL
// reads the ratio again on the page's resize event, which a change of ratio alone does not always
// send, so a frame that sees a new ratio sends one.
var pixelRatio = window.devicePixelRatio;
Module['postMainLoop'] = function () {
  crumblePage.flushIfChanged();
  if (window.devicePixelRatio !== pixelRatio) {
    pixelRatio = window.devicePixelRatio;
    window.dispatchEvent(new Event('resize'));
  }
};
Module['flushSaves'] = function () {
  crumblePage.flushIfChanged();
};
document.addEventListener('visibilitychange', function () {
  if (document.hidden) crumblePage.flushIfChanged();
});
window.addEventListener('pagehide', function () {
  crumblePage.flushIfChanged();
});
// A notification that came due: kept in the page's list, and shown by the browser only where the
// player has allowed it (the game never asks on its own).
Module['notificationsShown'] = [];
Module['showNotification'] = function (title, body) {
  Module['notificationsShown'].push({title: title, body: body});
  if (typeof Notification !== 'undefined' && Notification.permission === 'granted') {
    try {
      new Notification(title, {body: body});
    } catch (e) {
      // Some browsers show notifications only from a service worker: the list keeps it.
    }
  }
};

// Sound: browsers let a page's audio start only from an event that counts as the player's own: a
// key, a click, or the end of a touch. SDL resumes its audio on the first touchstart, which a phone
// does not count, and then never asks again; so every such event resumes it while it is suspended.
['keydown', 'mousedown', 'pointerup', 'touchend', 'click'].forEach(function (kind) {
  window.addEventListener(kind, function () {
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
  }, true);
});

// The browser may take the page's WebGL away (its GPU process stopped or was reset): the game draws
// nothing more, so say so plainly rather than leave a frozen picture. Module.webglLost tells the tests.
Module['canvas'].addEventListener('webglcontextlost', function () {
  Module['webglLost'] = true;
  console.error('crumble: the browser took away the page\'s WebGL drawing (its GPU stopped): reload the page to play on');
});
