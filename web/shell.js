// The page around the browser build: what it plays (a game, the demo, a
// replay), its overlays, the player's files kept in IndexedDB, and the
// game's Module, which the game's own script (index.js) reads as it starts.
'use strict';
var canvas = document.getElementById('canvas');
var cover = document.getElementById('cover');
var coverText = document.getElementById('cover-text');
var ended = document.getElementById('ended');
var notice = document.getElementById('notice');

// The build's files under the names it published them by, which carry a
// hash of their content (index.wasm is index.3f9a1c2e.wasm): the table is in
// the page's head, written by the build.
var publishedTable = document.querySelector('meta[name=zozeroz-files]');
var publishedNames = publishedTable ? JSON.parse(publishedTable.content) : {};
function published(name) {
  return Object.prototype.hasOwnProperty.call(publishedNames, name) ? publishedNames[name] : name;
}

// Where the game keeps the player's files: its settings, replays and
// records live under the browser's home folder, kept in IndexedDB.
var home = '/home/web_user';
var replays = home + '/.local/share/zozeroz/replays';
var params = new URLSearchParams(location.search);
// What this page plays: a game, the autopilot's demo, or a replay to watch
// (from an address, or a file of the player's own handed over by the page).
var mode = params.has('replay') ? 'watch' : params.has('demo') ? 'demo' : 'play';
// What a watched replay is, where the page knows: a board's run, by its
// player, time and day.
var watching = '';

// A touch screen plays from the on-screen pad, and opens the title's other
// screens by a tap on their words.
var touchScreen = 'ontouchstart' in window || navigator.maxTouchPoints > 0;
if (touchScreen) document.documentElement.classList.add('touch');

// The keys of what this page plays, under its name: the keyboard's, or the
// on-screen pad's buttons.
var keyboardKeys = {
  play: document.querySelector('header .controls').textContent,
  demo: 'Escape ends the demo \u00b7 M sound',
  watch: 'P pause \u00b7 1 to 8 pace \u00b7 Escape stop \u00b7 M sound',
};
var padKeys = {
  play: 'Arrows fly \u00b7 \u25ce energy field \u00b7 \u23ce start \u00b7 P pause \u00b7 End leaves a run, then the game' +
        ' \u00b7 on the title, tap DAILY, RECORDS, WATCH or OPTIONS',
  demo: 'End stops the demo',
  watch: 'P pause \u00b7 End stops the replay',
};
function nameKeys() {
  var keys = (touchScreen ? padKeys : keyboardKeys)[mode];
  document.querySelector('header .controls').textContent = watching ? watching + ' \u00b7 ' + keys : keys;
  // The cover offers what it plays; a replay's page, that replay alone.
  document.getElementById('watch-this').hidden = mode !== 'watch';
  document.getElementById('watch-this').textContent = 'Watch ' + (watching || 'the replay');
  document.getElementById('watch-demo').hidden = document.getElementById('watch-file').hidden = mode === 'watch';
}
nameKeys();

// A press that brought the player here from this page or the board's (Play
// again, a board's Watch link, a replay dropped on a game) starts what the
// page plays at once: the player has pressed once already, and a browser
// lets a page that a press opened from the same site play its sounds.
// Where the browser says it would not (one that tells), the cover asks again.
var pressedKey = 'zozeroz-pressed';
var pressedBefore = false;
try {
  pressedBefore = sessionStorage.getItem(pressedKey) === 'yes';
  sessionStorage.removeItem(pressedKey);
} catch (e) {}
if (navigator.getAutoplayPolicy && navigator.getAutoplayPolicy('mediaelement') !== 'allowed') pressedBefore = false;
function goAfterPress(search) {
  try { sessionStorage.setItem(pressedKey, 'yes'); } catch (e) {}
  location.search = search;
}

// The game at the largest whole multiple that fits, pixel-sharp; shrunk
// smoothly where even its own size does not. The game's SDL sets the
// canvas's size itself when it opens its screen, so the fit is made again
// whenever anything else changes it, as well as on every resize.
var fitted = '';
function fit() {
  var stage = document.getElementById('stage');
  var scale = Math.min(stage.clientWidth, stage.clientHeight) / 840;
  var sharp = scale >= 1;
  if (sharp) scale = Math.floor(scale);
  canvas.classList.toggle('sharp', sharp);
  fitted = Math.floor(840 * scale) + 'px';
  canvas.style.width = canvas.style.height = fitted;
}
window.addEventListener('resize', fit);
new MutationObserver(function() {
  if (canvas.style.width !== fitted || canvas.style.height !== fitted) fit();
}).observe(canvas, { attributes: true, attributeFilter: ['style', 'width', 'height'] });
fit();

// A tap or a click on the title's line of keys opens the screen of the word
// it lands on, read by the game from where it draws the words.
canvas.addEventListener('pointerup', function(e) {
  if (!running || mode !== 'play' || !(Module._zozerozState() & 8)) return;
  var box = canvas.getBoundingClientRect();
  Module._zozerozTapTitle(Math.floor((e.clientX - box.left) * 840 / box.width),
                          Math.floor((e.clientY - box.top) * 840 / box.height));
});

// The arrows and Space fly the ship; they never scroll the page.
document.addEventListener('keydown', function(e) {
  if ([32, 37, 38, 39, 40].indexOf(e.keyCode) >= 0) e.preventDefault();
}, true);

// A key as the keyboard would send it, for the on-screen pad.
function sendKey(type, code) {
  var e = new KeyboardEvent(type, { bubbles: true, cancelable: true });
  Object.defineProperty(e, 'keyCode', { get: function() { return code; } });
  Object.defineProperty(e, 'which', { get: function() { return code; } });
  document.dispatchEvent(e);
}
if (touchScreen) {
  document.getElementById('touchpad').hidden = false;
  document.querySelectorAll('#touchpad button[data-key]').forEach(function(button) {
    var code = Number(button.dataset.key);
    button.addEventListener('pointerdown', function(e) { e.preventDefault(); sendKey('keydown', code); });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
      button.addEventListener(type, function() { sendKey('keyup', code); });
    });
  });
}

// The pad's End: Escape, as the keyboard sends it, once the player has said
// yes to it, for a thumb slipping from the arrows must not end a run. Asking
// pauses a mission, as leaving the window does, and No lets it go on.
var endAsk = document.getElementById('end-ask');
var pausedToAsk = false;
function endQuestion(state) {
  if (mode === 'demo') return 'End the demo?';
  if (mode === 'watch') return 'Stop the replay?';
  return state & 1 ? 'End this run?' : state & 8 && !(state & 16) ? 'End the game?' : 'Back to the title?';
}
function askToEnd() {
  if (!running || !endAsk.hidden) return;
  var state = Module._zozerozState();
  pausedToAsk = mode === 'play' && (state & 3) === 1;
  if (pausedToAsk) Module._zozerozFocusLost();
  document.getElementById('end-ask-text').textContent = endQuestion(state);
  endAsk.hidden = false;
}
function answerEnd(yes) {
  endAsk.hidden = true;
  var key = yes ? 27 : pausedToAsk && running && Module._zozerozState() & 2 ? 80 : 0;
  pausedToAsk = false;
  if (!key) return;
  sendKey('keydown', key);
  sendKey('keyup', key);
}
document.getElementById('end-run').addEventListener('click', askToEnd);
document.getElementById('end-yes').addEventListener('click', function() { answerEnd(true); });
document.getElementById('end-no').addEventListener('click', function() { answerEnd(false); });

// Leaving the tab or the window pauses a mission, as leaving the game's
// window does on the desktop.
var running = false;
function focusLost() {
  if (running && Module._zozerozFocusLost) Module._zozerozFocusLost();
}
document.addEventListener('visibilitychange', function() { if (document.hidden) focusLost(); });
window.addEventListener('blur', focusLost);

function say(text) {
  notice.textContent = text;
  notice.hidden = false;
}

// An address or a file name as the page shows it: so long at most.
function shown(text) {
  return text.length > 120 ? text.slice(0, 119) + '\u2026' : text;
}

// What the cover plays, chosen on it: played at once, on the press that
// chose it, once the page is ready (the cover's buttons work while it loads).
var chosen = null;
function playHere(choice) {
  chosen = choice;
  if (cover.dataset.ready === 'yes') Module.startGame();
}

// A replay into the page's files for the game to read, under a name of its
// own (a file's name is the player's, an address anyone's).
function watchBytes(name, bytes) {
  var path = '/watch/' + (name.replace(/[^\w.-]/g, '_').slice(-64) || 'replay.zzr');
  FS.mkdirTree('/watch');
  FS.writeFile(path, bytes);
  playing(['--replay', path].concat(params.has('speed') ? ['--speed', params.get('speed')] : []));
}

// A replay of the player's own, chosen or dropped on the page, is watched
// in it; kept in the tab, so that a reload watches it again, where the
// browser has room for it. Dropped on a game, the page starts again to
// watch it.
var largestReplay = 16 * 1024 * 1024;
function watchFile(file) {
  if (!file) return;
  if (file.size > largestReplay) {
    say('This replay is too large to watch (' + shown(file.name) + ', ' + Math.ceil(file.size / 1048576) + ' MiB; at most 16).');
    return;
  }
  file.arrayBuffer().then(function(buffer) {
    var bytes = new Uint8Array(buffer);
    var kept = true;
    try {
      var text = '';
      for (var at = 0; at < bytes.length; at += 8192) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
      sessionStorage.setItem('zozeroz-watch', text);
      sessionStorage.setItem('zozeroz-watch-name', file.name);
    } catch (e) {
      kept = false;
      try { sessionStorage.removeItem('zozeroz-watch'); } catch (ignored) {}
    }
    if (running || !ended.hidden) {
      if (kept) goAfterPress('?replay=file');
      else say('This replay is too large for the browser to hand over to a new game (' + shown(file.name) + ').');
      return;
    }
    playHere(function() {
      mode = 'watch';
      history.replaceState(null, '', '?replay=file');
      nameKeys();
      watchBytes(file.name, bytes);
    });
  });
}
var picker = document.getElementById('replay-file');
picker.addEventListener('change', function() { watchFile(picker.files[0]); });
document.getElementById('watch-file').addEventListener('click', function(e) {
  e.stopPropagation();
  picker.click();
});
document.getElementById('watch-demo').addEventListener('click', function(e) {
  e.stopPropagation();
  playHere(function() {
    mode = 'demo';
    history.replaceState(null, '', '?demo');
    nameKeys();
    playing(['--demo']);
  });
});
document.getElementById('watch-this').addEventListener('click', function(e) {
  e.stopPropagation();
  playHere(null);
});
document.addEventListener('dragover', function(e) { e.preventDefault(); document.body.classList.add('dropping'); });
document.addEventListener('dragleave', function() { document.body.classList.remove('dropping'); });
document.addEventListener('drop', function(e) {
  e.preventDefault();
  document.body.classList.remove('dropping');
  watchFile(e.dataTransfer.files[0]);
});

// A mission's time from its replay's mission line, at 16 ms a pass: "8:47.17".
function missionTime(replayText) {
  var found = /\nmission \d+ (\d+)\n/.exec(replayText);
  if (!found) return '';
  var hundredths = Math.floor((Number(found[1]) * 16 + 5) / 10);
  var seconds = Math.floor(hundredths / 100) % 60;
  return Math.floor(hundredths / 6000) + ':' + String(seconds).padStart(2, '0') + '.' + String(hundredths % 100).padStart(2, '0');
}

// The run to take away when the game ends: the latest run with a mission
// begun, which the game keeps as last.zzr in the replay folder (under the
// name of its mission's own file where it completed one), or, for the demo,
// the autopilot's run. None where this page played no such run.
var startedAt = 0;
function keptReplay() {
  var written = function(name) {
    try { return FS.stat(replays + '/' + name).mtime.getTime() >= startedAt; } catch (e) { return false; }
  };
  var kept = mode === 'demo' ? 'demo.zzr' : 'last.zzr';
  if (!written(kept)) return null;
  var bytes = FS.readFile(replays + '/' + kept);
  var same = function(other) {
    return other.length === bytes.length && other.every(function(b, i) { return b === bytes[i]; });
  };
  var name = kept;
  if (mode === 'play') {
    FS.readdir(replays).forEach(function(file) {
      if (/^mission-.*\.zzr$/.test(file) && written(file) && same(FS.readFile(replays + '/' + file))) name = file;
    });
  }
  return { name: name, bytes: bytes };
}

function showEnded(text) {
  document.getElementById('ended-text').textContent = text;
  ended.hidden = false;
}
document.getElementById('again').addEventListener('click', function() { goAfterPress(''); });

// A game that ended: its last run's time where it completed the mission,
// and its replay to take away.
function gameEnded() {
  ended.classList.remove('low');
  showEnded('The game has ended.');
  var kept = keptReplay();
  if (!kept) return;
  var bytes = kept.bytes, name = kept.name;
  var time = missionTime(new TextDecoder().decode(bytes));
  var timeLine = document.getElementById('ended-time');
  timeLine.textContent = time ? 'Mission completed in ' + time : '';
  timeLine.hidden = !time;
  if (time && mode === 'play') offerBoard(bytes);
  var download = document.getElementById('download');
  download.hidden = false;
  download.onclick = function() {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name === 'last.zzr' || name === 'demo.zzr' ? 'zozeroz-' + name : name;
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  };
}

// Served by a board (zozeroz-board), the page offers a completed mission of
// the player's to its table, where the board verifies it again with the
// same rules. Its verdict, the run's place or why the board does not take
// it, shows on the end screen, and the page stays where it is.
var boardRun = null;
function offerBoard(bytes) {
  if (!Module.zozerozBoard) return;
  boardRun = bytes;
  document.getElementById('submit').hidden = false;
}
document.getElementById('submit').addEventListener('submit', function(e) {
  e.preventDefault();
  var form = e.target, button = form.querySelector('button');
  var verdict = document.getElementById('submit-verdict');
  if (!boardRun || button.disabled) return;
  button.disabled = true;
  verdict.textContent = 'Verifying\u2026';
  var name = document.getElementById('submit-name').value;
  // Sent gzip-compressed where the browser compresses, as the board reads it.
  var gzip = typeof CompressionStream === 'function';
  var body = new Blob([boardRun]);
  (gzip ? new Response(body.stream().pipeThrough(new CompressionStream('gzip'))).blob() : Promise.resolve(body)).then(function(sent) {
    return fetch('/api/runs?name=' + encodeURIComponent(name),
                 { method: 'POST', body: sent, headers: gzip ? { 'Content-Encoding': 'gzip' } : {} });
  }).then(function(r) {
    return r.json().then(function(answer) { return { status: r.status, answer: answer }; });
  }).then(function(result) {
    verdict.textContent = result.status === 201
      ? 'On the board: number ' + result.answer.rank + ' in ' + result.answer.timeText + '.'
      : 'Not taken: ' + result.answer.error;
    if (result.status === 201) form.hidden = true;
  }).catch(function(error) {
    verdict.textContent = 'The board did not answer: ' + error.message;
  }).finally(function() { button.disabled = false; });
});

// A replay watched: whether it played as recorded, and where it did not,
// from the lines the game said about it.
var said = [];
function replayWatched() {
  var line = function(pattern) { return said.filter(function(l) { return pattern.test(l); })[0]; };
  var differs = line(/differs from the recording/);
  if (differs)
    showEnded('The replay does not play as recorded: ' + differs.replace(/^.*?: (the game differs.*?);.*$/, '$1') + '.');
  else if (line(/played as recorded to its end/))
    showEnded('The replay played as recorded, to its end.');
  else if (line(/as recorded so far/))
    showEnded('The replay played as recorded as far as it was watched.');
  else
    showEnded('This replay cannot be played: ' + (line(/^zozeroz: /) || 'it could not be read').replace(/^zozeroz: /, ''));
}

// The mission is over once the ending has shown its closing words: the page
// says how to keep the run, and the note goes again once the run has ended
// and the title is back.
var completeFor = 0;
setInterval(function() {
  if (!running || mode !== 'play' || !Module._zozerozState) return;
  var complete = Module._zozerozState() & 4;
  if (!ended.hidden) {
    if (ended.classList.contains('low') && !complete) {
      ended.hidden = true;
      ended.classList.remove('low');
      completeFor = 0;
    }
    return;
  }
  completeFor = complete ? completeFor + 1 : 0;
  if (completeFor === 10) {
    ended.classList.add('low');
    showEnded('Mission complete: the earth is gone. Escape keeps this run, and Escape on the title offers it to download.');
  }
}, 500);

// Keeps the player's files in IndexedDB: restored before the game starts,
// and written through after each save. A browser that refuses (a private
// window) leaves the game playing with its files in memory.
var storage = { ok: true, syncing: false, again: false, failures: 0, told: false };
function storageRefused(error) {
  if (!storage.ok) return;
  storage.ok = false;
  say('This browser keeps no files for this page (' + (error && error.message || error) +
      '): settings, replays and records last only until the page is closed.');
}

// Writes the files that changed since the last writing through to IndexedDB
// in one transaction, which holds all of them or, when anything in it fails
// (a full quota, a file gone as it was read, the browser's own error), none:
// what was kept before stays as it was, never half the files of one save.
// Emscripten's own writing goes on past a failed file and never answers
// when the browser abandons the transaction, as it does for a full quota.
function writeThrough(done) {
  var mount = FS.lookupPath(home).node.mount;
  IDBFS.getLocalSet(mount, function(error, local) {
    if (error) return done(error);
    IDBFS.getRemoteSet(mount, function(error, remote) {
      if (error) return done(error);
      var changed = Object.keys(local.entries).filter(function(path) {
        var kept = remote.entries[path];
        return !kept || kept.timestamp.getTime() !== local.entries[path].timestamp.getTime();
      }).sort();
      var gone = Object.keys(remote.entries).filter(function(path) { return !local.entries[path]; }).sort().reverse();
      if (!changed.length && !gone.length) return done(null);
      var transaction, failed = null;
      try {
        transaction = remote.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return done(e);
      }
      var fail = function(error) {
        if (failed) return;
        failed = error;
        try { transaction.abort(); } catch (e) {}
      };
      transaction.oncomplete = function() { done(null); };
      transaction.onabort = function() { done(failed || transaction.error || new Error('the browser abandoned the writing')); };
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var request = function(make) {
        try {
          make().onerror = function(e) { fail(e.target.error); };
        } catch (e) {
          fail(e);
        }
      };
      changed.forEach(function(path) {
        IDBFS.loadLocalEntry(path, function(error, entry) {
          if (error) fail(error);
          else if (!failed) request(function() { return store.put(entry, path); });
        });
      });
      gone.forEach(function(path) {
        if (!failed) request(function() { return store.delete(path); });
      });
    });
  });
}

function keepFiles() {
  if (!storage.ok) return;
  if (storage.syncing) { storage.again = true; return; }
  storage.syncing = window.zozerozSyncing = true;
  writeThrough(function(error) {
    storage.syncing = window.zozerozSyncing = false;
    storage.failures = error ? storage.failures + 1 : 0;
    if (storage.failures >= 2 && !storage.told) {
      storage.told = true;
      say('The browser did not keep the latest of this page\'s files (' + (error && (error.message || error.name) || error) +
          '): it keeps those it had before, and the game goes on with its files in memory.');
    }
    // Again at once after a save made while writing, and after a first
    // failure: a file the game renamed or removed while it was being
    // written fails that one writing, and the next finds it in its place.
    // After a second, at the next save.
    if (storage.again || storage.failures === 1) {
      storage.again = false;
      keepFiles();
    }
  });
}

// A replay from its address: the bytes, or why there are none, naming the
// address and the server's answer.
function fetchReplay(source) {
  var failed = function(why) { return new Error('The replay at ' + shown(source) + ' could not be fetched: ' + why + '.'); };
  if (!source) return Promise.reject(new Error('No replay is named: ?replay= wants the address of one.'));
  return fetch(source).then(function(response) {
    if (response.status === 404 || response.status === 410)
      throw new Error('There is no replay at ' + shown(source) + ': the server answered ' + response.status + ' ' + response.statusText + '.');
    if (!response.ok) throw failed('the server answered ' + response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  }, function(error) {
    throw failed(error.message);
  }).then(function(buffer) {
    return { name: source.split('?')[0].split('/').pop(), bytes: new Uint8Array(buffer) };
  });
}

// The replay the player chose in this tab, kept for a reload of its page.
function keptFile() {
  var text = null, name = '';
  try {
    text = sessionStorage.getItem('zozeroz-watch');
    name = sessionStorage.getItem('zozeroz-watch-name') || '';
  } catch (e) {}
  if (text === null)
    return Promise.reject(new Error('The replay chosen for this page is kept only in the tab it was chosen in, and not here: choose it again.'));
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return Promise.resolve({ name: name, bytes: bytes });
}

// A board's run, named by its player, time and day from the board's own
// word on it (the board's Watch link is its replay's address).
function nameBoardRun(source) {
  var id = /^\/api\/runs\/(\d{1,18})\/replay$/.exec(source);
  if (!id) return;
  fetch('/api/runs/' + id[1]).then(function(r) { return r.ok ? r.json() : null; }).then(function(run) {
    if (!run || typeof run.name !== 'string' || mode !== 'watch') return;
    var day = run.daily || String(run.uploadedAt || '').slice(0, 10);
    watching = shown(run.name) + '\u2019s ' + (run.daily ? 'daily run of ' + day : 'run') + ' in ' + String(run.timeText) +
               (run.daily ? '' : ', on the board since ' + day);
    nameKeys();
    coverAbout.textContent = watching;
    coverAbout.hidden = false;
    document.title = watching + ' \u2014 ZOZEROZ 1';
  }).catch(function() {});
}

// Whether a board serves this page (zozeroz-board, or make web-serve passing
// its /health and /api/ on to one): the page's own origin where /health
// there answers 200 within 2 s with the board's name, and '' for anything
// else. Asked once, as the page loads, alongside the game's own files; the
// game then lists the world's runs from that origin, and the end screen
// offers a completed mission to it.
var largestHealth = 4096;
var boardFound = (function() {
  var controller = new AbortController();
  var deadline = setTimeout(function() { controller.abort(); }, 2000);
  return fetch('/health', { signal: controller.signal, cache: 'no-store', redirect: 'error' }).then(function(r) {
    return r.status === 200 && Number(r.headers.get('Content-Length') || 0) <= largestHealth ? r.text() : '';
  }).then(function(text) {
    var health = text.length <= largestHealth ? JSON.parse(text) : null;
    return health && health.board === 'zozeroz-board' ? location.origin : '';
  }).catch(function() { return ''; }).finally(function() { clearTimeout(deadline); });
})();

var coverAbout = document.getElementById('cover-about');
var waitingForPlayer = false;
// What the game is told to play: a game at its own size, to which the page
// adds the demo or the replay to watch. The runtime takes the list itself as
// the page starts, and reads it as the game does.
var gameArguments = ['--scale', '1'];
function playing(added) {
  Module.arguments.splice(gameArguments.length);
  Module.arguments.push.apply(Module.arguments, added);
}
var Module = {
  arguments: gameArguments.slice(),
  canvas: canvas,
  print: function(text) { said.push(text); console.log(text); },
  printErr: function(text) { said.push(text); console.warn(text); },
  zozerozFilesChanged: keepFiles,
  // The sounds are not decoded before the cover: the mixer makes each one's
  // audio element from its file as the game opens its media, and the
  // browser decodes them while the title shows, long before a sound plays.
  noAudioDecoding: true,
  // The game's wasm and data file, under their published names.
  locateFile: function(name, prefix) { return prefix + published(name); },
  preRun: [function() {
    // The runtime ends a program that nothing holds whenever one of its own
    // timers has fired (decoding sounds before the cover set one of ten
    // seconds for each), and a program whose main has not begun holds
    // nothing: the page holds it while it waits for the player, however
    // long, and lets go as main begins, which holds it itself while it waits
    // for each frame.
    Module.runtimeKeepalivePush();

    // The screen texts need the game's font as a browser font before the game starts.
    Module.addRunDependency('font');
    new FontFace('UpheavalPro.ttf', 'url(' + published('UpheavalPro.ttf') + ')').load().then(function(face) {
      document.fonts.add(face);
    }).finally(function() { Module.removeRunDependency('font'); });

    Module.addRunDependency('storage');
    var restoring = performance.now();
    var restored = function(error) {
      if (error) storageRefused(error);
      Module.zozerozRestoreMs = performance.now() - restoring;
      Module.removeRunDependency('storage');
    };
    try {
      FS.mount(IDBFS, {}, home);
      FS.syncfs(true, restored);
    } catch (error) {
      restored(error);
    }

    Module.addRunDependency('board');
    boardFound.then(function(origin) {
      Module.zozerozBoard = origin;
      Module.removeRunDependency('board');
    });

    if (mode === 'demo') playing(['--demo']);
    if (mode === 'watch') {
      // The replay, from its address or from the file chosen in this tab
      // before the page was reloaded. One that cannot be had leaves the
      // page a game to play, its cover saying why.
      Module.addRunDependency('replay');
      var source = params.get('replay') || '';
      var fetched = source === 'file' ? keptFile() : fetchReplay(source);
      fetched.then(function(got) {
        watchBytes(got.name, got.bytes);
      }).catch(function(error) {
        mode = 'play';
        pressedBefore = false;
        nameKeys();
        coverAbout.textContent = error.message;
        coverAbout.hidden = false;
      }).finally(function() { Module.removeRunDependency('replay'); });
      nameBoardRun(source);
    }

    // Browsers keep sound off until the player does something: the game waits for it.
    Module.addRunDependency('player');
    waitingForPlayer = true;
    function start(e) {
      if (cover.dataset.ready !== 'yes' || running) return;
      if (e) e.preventDefault();
      if (chosen) chosen();
      chosen = null;
      cover.hidden = true;
      document.removeEventListener('keydown', start, true);
      document.removeEventListener('click', tapToStart);
      startedAt = Date.now();
      running = true;
      Module.removeRunDependency('player');
      canvas.focus();
    }
    // On a touch screen a tap anywhere but on a button starts.
    function tapToStart(e) {
      if (!e.target.closest('button, input')) start(e);
    }
    cover.addEventListener('click', start);
    if (touchScreen) document.addEventListener('click', tapToStart);
    document.addEventListener('keydown', start, true);
    Module.startGame = start;
  }],
  monitorRunDependencies: function(left) {
    // Ready when the player is all the game waits for: the font, the files, the board's answer and the replay are in.
    if (waitingForPlayer && left === 1 && cover.dataset.ready !== 'yes') {
      cover.dataset.ready = 'yes';
      coverText.textContent = (touchScreen ? 'Tap to ' : 'Click or press a key to ') +
        (mode === 'play' ? 'play' : mode === 'demo' ? 'watch the demo' : 'watch the replay');
      if (chosen || pressedBefore) Module.startGame();
    }
  },
  onRuntimeInitialized: function() {
    Module.runtimeKeepalivePop();
    if (window.zozerozBeforeMain) window.zozerozBeforeMain(Module);
  },
  onExit: function(status) {
    running = false;
    endAsk.hidden = true;
    if (mode === 'watch') replayWatched();
    else if (status === 0) gameEnded();
    else showEnded('The game stopped (status ' + status + ').');
  },
};

// A browser that can keeps the build with a service worker (sw.js), so that
// the page opens and plays again with no connection; the worker asks the
// network for the page first, and the page asks for the worker again on
// every visit, so that a new build replaces the old on the next visit.
// Registered once the page has loaded, so that keeping the build never holds
// up its first start; asked for again in vain with no connection.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').then(function(registration) {
      registration.update().catch(function() {});
    }, function(error) {
      console.warn('The page cannot be kept for playing offline: ' + error.message);
    });
  });
}
